// Fuzz target: the configuration reader parses any text and navigates whatever it found.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xml/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXmlReader reader;
    reader.SetDocument(text);
    reader.SetDocument(text.c_str());  // the same text cut at its first NUL
    for (const char* main : {static_cast<const char*>(nullptr), "VQ_ZCD"}) {
        if (!reader.FindMainElement(main)) continue;
        for (const char* key : {static_cast<const char*>(nullptr), "Run", "pid", "Prog"}) {
            reader.ResetChildPosition();
            // Each found child moves the position on, so the walk ends after the last one.
            while (reader.FindChildElement(key)) reader.GetChildText();
        }
    }
    return 0;
}
