/*
 * Hands control to shell::start and exits with its result.
 */
#include "shell/start.h"

int main() { return shell::start(); }
