#include "document/Document.hpp"

Document& programDocument() {
    static Document document;
    return document;
}
