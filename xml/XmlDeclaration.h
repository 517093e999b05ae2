// The encoding a document's prolog declares: what decides how its bytes are read as text.
#pragma once

#include <string>

// True when the document opens with an XML declaration ("<?xml ... ?>", after white space at
// most) whose encoding is UTF-8 in any case; false for any other declaration or none.
bool DeclaresUtf8Encoding(const std::string& documentText);
