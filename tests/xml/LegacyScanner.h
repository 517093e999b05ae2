// The markup scanner before its rewrite, for the differential test only.
#pragma once

#include <string>

#include "xml/XmlReader.h"

// Reads one node of document at token.next exactly as CXmlReader::ScanNode did before.
int LegacyScanNode(const std::string& document, NameToken& token, XmlNode& node);
