// Anchor for the document core library; every module lives in its own file beside this one.
