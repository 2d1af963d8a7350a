#pragma once
// The HTML side of the document formats: source text and HTML writer, the tolerant tree with its
// character references, the CSS subset with the value filters, and HTML to the document model.
#include "doc-core/html_css.h"
#include "doc-core/html_read.h"
#include "doc-core/html_tree.h"
#include "doc-core/html_write.h"
