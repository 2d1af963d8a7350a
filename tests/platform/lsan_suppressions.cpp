// The leak checker of the sanitizer build: font caches that fontconfig and Pango keep until the
// process ends (menu labels are laid out with them) are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n";
}
