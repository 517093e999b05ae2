// The pieces of the resource rewrite that the end-to-end checks cannot aim at: version numbers,
// UTF-8 refusals, the manifest's level attribute, damaged .ico files and resource directories.
#include <gtest/gtest.h>

#include "tools/common/LittleEndian.h"
#include "tools/common/ToolException.h"
#include "tools/common/Utf16Text.h"
#include "tools/pe/IconResources.h"
#include "tools/pe/ManifestResource.h"
#include "tools/pe/ResourceTable.h"
#include "tools/pe/VersionResource.h"

namespace {

// Tests the parts of the PE resource rewrite one at a time. ParseVersionNumber packs four dotted
// parts into 64 bits, and the UTF-8/UTF-16LE converters round-trip and refuse malformed input.
// Manifest helpers read and replace only the level attribute of requestedExecutionLevel. Damaged
// .ico files built from SmallIco are refused, as are resource sections that loop or run short.
// Every refusal is expected as a CToolException.
TEST(ParseVersionNumber, TakesFourPartsUpTo65535) {
    EXPECT_EQ(sfxpack::ParseVersionNumber("1.2.3.4", "v"), 0x0001000200030004u);
    EXPECT_EQ(sfxpack::ParseVersionNumber("65535.0.0.65535", "v"), 0xFFFF00000000FFFFu);
    // Refused inputs: too few or too many parts, an empty part, 65536, a sign, a trailing space,
    // letters and a number too large for any integer.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1..3.4", "1.2.3.65536", "1.2.3.-4",
                            "1.2.3.4 ", "a.b.c.d", "1.2.3.999999999999"})
        EXPECT_THROW(sfxpack::ParseVersionNumber(bad, "v"), CToolException) << bad;
}

TEST(Utf8ToUtf16Le, ConvertsAndRefusesBrokenText) {
    // ż is U+017C, so its bytes are 7C 01. U+1F389 minus 0x10000 is 0xF389, giving the surrogates
    // D83C and DF89, whose bytes are 3C D8 89 DF.
    EXPECT_EQ(sfxpack::Utf8ToUtf16Le("A\xC5\xBC\xF0\x9F\x8E\x89", "t"),
              std::string("A\0\x7C\x01\x3C\xD8\x89\xDF", 8));  // A, ż, 🎉 as a surrogate pair
    EXPECT_EQ(sfxpack::Utf16LeToUtf8(std::string("A\0\x7C\x01\x3C\xD8\x89\xDF", 8)),
              "A\xC5\xBC\xF0\x9F\x8E\x89");
    // Refused: a truncated two-byte lead, an overlong C0 AF, an encoded surrogate U+D800, F4 90 80
    // 80 above U+10FFFF, a lone continuation byte and a cut-off three-byte sequence.
    for (const char* bad :
         {"\xC5", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "a\xE2\x82"})
        EXPECT_THROW(sfxpack::Utf8ToUtf16Le(bad, "t"), CToolException) << bad;
}

TEST(ManifestExecutionLevel, ChangesOnlyTheLevelValue) {
    struct Case {
        const char* manifest;
        const char* level;
        const char* admin;
    } cases[] = {
        {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", "asInvoker",
         "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"},
        {"<requestedExecutionLevel uiAccess='false'\n  level = 'highestAvailable'/>",
         "highestAvailable",
         "<requestedExecutionLevel uiAccess='false'\n  level = 'requireAdministrator'/>"},
        {"<x "
         "level=\"no\"/><requestedExecutionLevel\tlevel=\"asInvoker\"></requestedExecutionLevel>",
         "asInvoker",
         "<x "
         "level=\"no\"/><requestedExecutionLevel\tlevel=\"requireAdministrator\"></"
         "requestedExecutionLevel>"},
    };
    for (const Case& c : cases) {
        // value_or("?") turns a missing level into a visible mismatch instead of a crash.
        EXPECT_EQ(sfxpack::ManifestExecutionLevel(c.manifest).value_or("?"), c.level) << c.manifest;
        EXPECT_EQ(sfxpack::WithExecutionLevel(c.manifest, "requireAdministrator"), c.admin);
    }
    // The last two cases have no level attribute; "sublevel" must not be taken for level.
    for (const char* none : {"<assembly/>", "<requestedExecutionLevel uiAccess=\"false\"/>",
                             "<requestedExecutionLevel sublevel=\"x\"/>"}) {
        EXPECT_FALSE(sfxpack::ManifestExecutionLevel(none)) << none;
        EXPECT_THROW(sfxpack::WithExecutionLevel(none, "requireAdministrator"), CToolException);
    }
}

// A one-image .ico: the 6-byte header, one 16-byte entry, a 40-byte bitmap header as the image.
std::string SmallIco() {
    // The result is 62 bytes. The header is reserved 0, type 1 and count 1. The entry holds 16x16,
    // planes 1, 32 bits, size 40 and offset 22 (6 + 16). The image is a header-size field of 40
    // followed by 36 zero bytes.
    std::string ico;
    sfxpack::Append16(ico, 0);
    sfxpack::Append16(ico, 1);
    sfxpack::Append16(ico, 1);
    ico += std::string("\x10\x10\x00\x00", 4);
    sfxpack::Append16(ico, 1);
    sfxpack::Append16(ico, 32);
    sfxpack::Append32(ico, 40);
    sfxpack::Append32(ico, 22);
    sfxpack::Append32(ico, 40);
    return ico + std::string(36, '\0');
}

TEST(ParseIcoFile, RefusesDamagedFiles) {
    ASSERT_EQ(sfxpack::ParseIcoFile(SmallIco(), "i.ico").size(), 1u);
    struct Case {
        std::size_t at;
        char value;
        const char* fault;
    } cases[] = {
        {0, 1, "reserved field not zero"},
        {2, 2, "a cursor, not an icon"},
        {4, 0, "no image"},
        {4, 2, "a second entry missing"},
        {14, 0, "image size zero"},
        {14, 41, "image runs past the end"},
        {18, 23, "image offset moves it past the end"},
        {22, 41, "neither a bitmap header nor a PNG"},
    };
    for (const Case& c : cases) {
        std::string ico = SmallIco();
        // Byte 0 is the reserved field, 2 the type and 4 the count. Byte 14 is the entry's size (6
        // + 8), 18 its offset and 22 the image's first byte. Size 41 or offset 23 each end the
        // image at 63, one past the file.
        ico[c.at] = c.value;
        EXPECT_THROW(sfxpack::ParseIcoFile(ico, "i.ico"), CToolException) << c.fault;
    }
    // Twelve bytes hold the header and only part of the single entry.
    EXPECT_THROW(sfxpack::ParseIcoFile(SmallIco().substr(0, 12), "i.ico"), CToolException);
}

TEST(ResourceDirectory, RefusesLoopsAndEntriesOutsideTheSection) {
    sfxpack::ResourceTable table;
    sfxpack::Resource resource;
    resource.type = sfxpack::ResourceId::Number(sfxpack::resource_type::kManifest);
    resource.name = sfxpack::ResourceId::Number(1);
    resource.language = 1033;
    resource.data = "<assembly/>";
    table.Put(resource);
    // The section is laid out for RVA 0x5000, and dataAt maps an RVA back into the section string
    // by subtracting that base.
    const std::string section = sfxpack::BuildResourceSection(table, 0x5000);
    auto dataAt = [&](std::uint32_t rva, std::uint32_t size) {
        return section.substr(rva - 0x5000, size);
    };
    ASSERT_EQ(sfxpack::ParseResourceDirectory(section, dataAt).Entries().at(0).data, "<assembly/>");

    // A directory table header is 16 bytes, so the root's first entry has its name at 16 and its
    // subtable offset at 20.
    std::string looping = section;
    looping[16 + 4] = 0;  // the type entry's table is the root table again
    EXPECT_THROW(sfxpack::ParseResourceDirectory(looping, dataAt), CToolException);
    std::string many = section;
    // Byte 14 is the low byte of the root's count of numbered entries.
    many[14] = '\xFF';  // the root claims 255 more entries than the section holds
    EXPECT_THROW(sfxpack::ParseResourceDirectory(many, dataAt), CToolException);
    // Twenty bytes hold the root header and only the first entry's name.
    EXPECT_THROW(sfxpack::ParseResourceDirectory(section.substr(0, 20), dataAt), CToolException);
}

}  // namespace
