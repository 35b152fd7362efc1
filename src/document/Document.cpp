#include "document/Document.hpp"

#include <new>

// The document is built in zeroed storage on first use: a program that never
// asks for it (the view of a named document, the tools on a FILE) takes none
// of its memory, as it would were the document's initial values kept in the
// program's data.
Document& programDocument() {
    alignas(Document) static unsigned char storage[sizeof(Document)];
    static Document* document = new (storage) Document;
    return *document;
}
