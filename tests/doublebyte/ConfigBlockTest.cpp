// Blocks that sfxpack writes, read back by the launcher's configuration reading under a
// double-byte code page.
#include <gtest/gtest.h>

#include "package/PackageConfig.h"
#include "tools/pack/ConfigBlock.h"

namespace {

// Titles and run paths mix CJK bytes with backslashes, "&" and angle brackets. Some bytes there
// are lead bytes in 932, such as 0x9A, 0x95, 0xE3 and 0xE8. All of them must survive the round
// trip unchanged.
TEST(ConfigBlockUnderDoubleByte, CjkTitleAndRunComeBackWhole) {
    const struct {
        const char* title;
        const char* run;
    } cases[] = {
        {"\xe8\xa8\xad\xe5\xae\x9a", "\xe8\xa8\xad\xe5\xae\x9a\\setup.exe"},     // 設定
        {"\xe5\xae\x89\xe8\xa3\x85\xe7\xa8\x8b\xe5\xba\x8f", "bin\\setup.exe"},  // 安装程序
        {"\xec\x84\xa4\xec\xb9\x98", "\xec\x84\xa4\xec\xb9\x98.exe"},            // 설치
        {"\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf & <x>",
         "\xe8\xa1\xa8\\\xe3\x82\xbd.exe"},  // データ & <x>, 表\ソ.exe
    };
    for (const auto& c : cases) {
        sfxpack::PackageSettings settings;
        settings.title = c.title;
        settings.run = c.run;
        // prog 0 and usePw 1 are fixed values. The test checks they come back as a progress
        // setting of 0 and usePassword 1.
        settings.prog = 0;
        settings.usePw = 1;
        settings.pid = "ID";
        // The block is built with sfxpack and read back with the launcher's readers. Each
        // expectation prints the block on failure.
        const std::string block = sfxpack::BuildConfigBlock(settings);
        const RunSettings read = ReadRunSettings(block);
        EXPECT_EQ(read.title, c.title) << block;
        EXPECT_EQ(read.run, c.run) << block;
        EXPECT_EQ(read.usePassword, 1) << block;
        EXPECT_EQ(read.packageId, "ID") << block;
        EXPECT_EQ(ReadProgressSetting(block), 0) << block;
    }
}

}  // namespace
