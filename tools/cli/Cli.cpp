// Command-line front of sfxpack: parses each command's options and reports every failure with
// a message on standard error and a non-zero exit code.
#include "tools/cli/Cli.h"

#include <cstdio>

#include "platform/Unicode.h"
#include "tools/cli/Arguments.h"
#include "tools/cli/ExtractCommand.h"
#include "tools/cli/InspectCommand.h"
#include "tools/cli/PackingProgressLine.h"
#include "tools/cli/VerifyCommand.h"
#include "tools/cli/VersionReport.h"
#include "tools/pack/CreatePackage.h"

namespace sfxpack {

namespace {

// Printed for --help, -h or help. Exit code 2 is also what RunCommandLine returns for a
// CUsageException.
const char kUsage[] =
    "usage: sfxpack COMMAND ...\n"
    "\n"
    "  sfxpack create --out PACKAGE.exe [--run PATH] [--title TEXT] [--stub LAUNCHER.exe]\n"
    "                 [--prog N] [--pid ID | --new-pid] [--encrypt] [--icon FILE.ico]\n"
    "                 [--version-info KEY=VALUE]... [--admin] [--wait-all] [--console]\n"
    "                 [--cache] [--level N]\n"
    "                 SOURCE_DIR\n"
    "      Packs SOURCE_DIR behind the launcher image into PACKAGE.exe: launcher.exe for a\n"
    "      GUI package, launcher-console.exe for a console package.\n"
    "        --stub LAUNCHER.exe  another launcher image than the one that came with sfxpack\n"
    "                     (see sfxpack --version); one too old for the package is refused\n"
    "        --run PATH   program to start after extraction, relative to SOURCE_DIR\n"
    "        --title TEXT caption of the progress popup\n"
    "        --prog N     0 hides the progress popup (default 1)\n"
    "        --pid ID     package identifier; --new-pid makes a fresh one\n"
    "        --encrypt    protects every file with the password derived from the pid\n"
    "                     (implies --new-pid when no --pid is given)\n"
    "        --icon FILE.ico  the package's icon: replaces the launcher's, every image of "
    "FILE.ico\n"
    "        --version-info KEY=VALUE  (repeatable) the package's version information, replacing\n"
    "                     the launcher's; KEY is CompanyName, FileDescription, FileVersion,\n"
    "                     InternalName, LegalCopyright, OriginalFilename, ProductName,\n"
    "                     ProductVersion or Comments; FileVersion and ProductVersion are a.b.c.d\n"
    "                     and also set the fixed version numbers (0.0.0.0 when not given)\n"
    "        --admin      the package asks for administrator rights when it starts\n"
    "        --wait-all   the launcher waits for the program and every process it starts\n"
    "                     before it deletes the extracted files\n"
    "        --console    a console package: --stub must be a console launcher image\n"
    "                     (launcher-console.exe); the program shares the caller's console\n"
    "                     and standard handles\n"
    "        --cache      extract once into a per-user cache and start from there on later\n"
    "                     starts (checked at every start, kept after the program ends);\n"
    "                     implies --new-pid when no --pid is given: the id keeps this\n"
    "                     package's cache folders apart from every other package's\n"
    "        --level N    0 to 9, as in zip and 7-Zip: 0 stores every file, 1 is the fastest\n"
    "                     deflate, 6 the default, 9 the smallest (zopfli: about 50 times\n"
    "                     the default's time; progress is shown on a terminal). 1-5 are\n"
    "                     libdeflate's (zlib's) levels 1-5, 6 libdeflate's 8 (zlib's 6), 7 and\n"
    "                     8 libdeflate's 10 and 12 (zlib's 8 and 9); sfxpack --version names\n"
    "                     this build's encoders\n"
    "        --compact    entries compressed for size (Zstandard, in solid groups): a smaller\n"
    "                     package, extracted a little slower than the default's Deflate\n"
    "      Sign the package after packing; change nothing after signing.\n"
    "  sfxpack inspect PACKAGE.exe [--json]\n"
    "      Shows the data segment, the configuration as the launcher reads it, every entry, and\n"
    "      the launcher image's subsystem (gui or console), icon sizes, version strings and\n"
    "      execution level.\n"
    "  sfxpack verify PACKAGE.exe\n"
    "      Reads every entry as the launcher does, writing nothing; exit code 0 when all pass.\n"
    "  sfxpack extract PACKAGE.exe DIR\n"
    "      Extracts every entry into DIR as the launcher does; exit code 0 when all succeed.\n"
    "\n"
    "  sfxpack --help | --version\n"
    "\n"
    "Exit codes: 0 success, 1 failure, 2 wrong command line.\n";

// Consumes every remaining argument in any order. A repeated value option overwrites the earlier
// value (two --title options keep the last one), while --version-info appends. Requirements that
// depend on several options, such as the --out and SOURCE_DIR presence checks, the conflict
// between --pid and --new-pid, and the text checks, run only after the loop.
CreateOptions ParseCreate(Arguments& arguments) {
    CreateOptions options;
    bool haveOut = false, haveSource = false;
    while (!arguments.Done()) {
        std::string argument = arguments.Take();
        // Handled ahead of the chain and left with continue. It has the same effect as one more
        // branch.
        if (argument == "--compact") {
            options.compact = true;
            continue;
        }
        if (argument == "--stub") {
            options.stubPath = arguments.TakeValue(argument);
            // Only --stub and --out refuse an empty value; --run, --title and --pid may be empty.
            if (options.stubPath.empty()) throw CUsageException("--stub needs a file name");
        } else if (argument == "--out") {
            options.outPath = arguments.TakeValue(argument);
            haveOut = true;
        } else if (argument == "--run") {
            options.run = arguments.TakeValue(argument);
        } else if (argument == "--title") {
            options.title = arguments.TakeValue(argument);
        } else if (argument == "--prog") {
            // Any int is accepted here; no range is checked for --prog.
            options.prog = ParseInt(arguments.TakeValue(argument), argument);
        } else if (argument == "--pid") {
            options.pid = arguments.TakeValue(argument);
        } else if (argument == "--new-pid") {
            options.newPid = true;
        } else if (argument == "--encrypt") {
            options.encrypt = true;
        } else if (argument == "--icon") {
            options.resources.iconPath = arguments.TakeValue(argument);
        } else if (argument == "--version-info") {
            std::string pair = arguments.TakeValue(argument);
            // The pair is split at the first '=', so "Comments=a=b" gives key "Comments" and value
            // "a=b". Key names and formats are judged later, by CheckResourceChanges.
            std::size_t equals = pair.find('=');
            if (equals == std::string::npos)
                throw CUsageException("--version-info needs KEY=VALUE, not \"" + pair + "\"");
            options.resources.versionStrings.emplace_back(pair.substr(0, equals),
                                                          pair.substr(equals + 1));
        } else if (argument == "--console") {
            options.console = true;
        } else if (argument == "--wait-all") {
            options.waitForAll = true;
        } else if (argument == "--cache") {
            options.cacheForUser = true;
        } else if (argument == "--level") {
            options.level = ParseInt(arguments.TakeValue(argument), argument);
            // The text is parsed first and the range checked second: "x" fails as not a number,
            // while "10" parses and is then refused as out of range.
            if (!IsPackingLevel(options.level))
                throw CUsageException("--level needs 0 to 9, not " + std::to_string(options.level));
        } else if (argument == "--admin") {
            options.resources.admin = true;
        } else if (IsOption(argument)) {
            throw CUsageException("create does not know the option " + argument);
        } else if (haveSource) {
            throw CUsageException("create takes one SOURCE_DIR; \"" + argument +
                                  "\" is one too many");
        } else {
            options.sourceFolder = argument;
            haveSource = true;
        }
    }
    // haveOut separates a missing --out from an empty one; the empty case is reported separately.
    if (!haveOut) throw CUsageException("create needs --out PACKAGE.exe");
    if (!haveSource) throw CUsageException("create needs the SOURCE_DIR to pack");
    if (options.outPath.empty()) throw CUsageException("--out needs a file name");
    // Runs before the pid and text checks, so a bad --version-info or --icon is reported first.
    CheckResourceChanges(options.resources);
    // Only this conflict is checked here; how --encrypt and --cache imply a new pid is not decided
    // in this parser.
    if (options.pid && options.newPid)
        throw CUsageException("give either --pid ID or --new-pid, not both");
    // The pid is in the list only when it was given; the null placeholder is skipped.
    for (const std::string* text :
         {&options.title, &options.run, options.pid ? &*options.pid : nullptr}) {
        if (text == nullptr) continue;
        // Any byte below 0x20, including tab and newline, is refused before UTF-8 validity is
        // checked.
        for (char c : *text)
            if (static_cast<unsigned char>(c) < 0x20)
                throw CUsageException("--title, --run and --pid cannot hold control characters");
        if (!platform::IsValidUtf8(*text))
            throw CUsageException("--title, --run and --pid must be UTF-8 text");
    }
    return options;
}

// PACKAGE and, for extract, DIR; --json only for inspect.
struct PackageArguments {
    // Set from the first positional argument.
    std::string packagePath;
    // Filled only when the command wants a folder.
    std::string folder;
    // Set only when allowsJson is true; otherwise "--json" is refused as an unknown option.
    bool json = false;
};

// Collects every argument after the command. The one allowed option is set, any other "--"
// argument is refused, and the number of positional arguments must match exactly.
PackageArguments ParsePackageCommand(const std::string& command, Arguments& arguments,
                                     bool wantsFolder, bool allowsJson) {
    PackageArguments parsed;
    std::vector<std::string> positional;
    while (!arguments.Done()) {
        std::string argument = arguments.Take();
        if (allowsJson && argument == "--json")
            parsed.json = true;
        else if (IsOption(argument))
            throw CUsageException(command + " does not know the option " + argument);
        else
            positional.push_back(argument);
    }
    // For example, "extract pkg.exe" leaves one positional argument where two are wanted, so it is
    // refused; "verify a.exe b.exe" is refused the same way.
    std::size_t wanted = wantsFolder ? 2 : 1;
    if (positional.size() != wanted)
        throw CUsageException(
            command + (wantsFolder ? " needs PACKAGE.exe and DIR" : " needs one PACKAGE.exe"));
    parsed.packagePath = positional[0];
    if (wantsFolder) parsed.folder = positional[1];
    return parsed;
}

// The first argument picks the command. --help and --version print and succeed without looking at
// the arguments after them.
int Dispatch(Arguments& arguments) {
    if (arguments.Done()) throw CUsageException("no command given");
    std::string command = arguments.Take();
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return kExitSuccess;
    }
    if (command == "--version") {
        std::fputs(VersionReport().c_str(), stdout);
        return kExitSuccess;
    }
    if (command == "create") {
        CreateOptions options = ParseCreate(arguments);
        CreateResult result;
        {
            // Lives only inside this block, so it ends before the summary line is printed. The
            // callback captures it by reference and is valid only while CreatePackage runs within
            // the block.
            PackingProgressLine progressLine;
            options.progress = [&](const PackingProgress& progress) {
                progressLine.Show(progress);
            };
            result = CreatePackage(options);
        }
        // The ", pid " text and the pid appear only when the result carries one, for example
        // "created out.exe: 3 entries, pid ABC".
        std::printf("created %s: %zu entries%s%s\n", options.outPath.c_str(), result.entryCount,
                    result.pid.empty() ? "" : ", pid ", result.pid.c_str());
        // Warnings go to standard error after the summary and do not change the exit code.
        for (const std::string& warning : result.warnings)
            std::fprintf(stderr, "sfxpack: warning: %s\n", warning.c_str());
        return kExitSuccess;
    }
    if (command == "inspect") {
        PackageArguments parsed = ParsePackageCommand(command, arguments, false, true);
        return InspectPackage(parsed.packagePath, parsed.json);
    }
    if (command == "verify") {
        PackageArguments parsed = ParsePackageCommand(command, arguments, false, false);
        return VerifyPackage(parsed.packagePath);
    }
    if (command == "extract") {
        PackageArguments parsed = ParsePackageCommand(command, arguments, true, false);
        return ExtractPackage(parsed.packagePath, parsed.folder);
    }
    // Reached for any first argument that matches no command, including an unknown option such as
    // "--x".
    throw CUsageException("unknown command \"" + command + "\"");
}

}  // namespace

// Handlers are tried in order, so a CUsageException maps to exit code 2 even if a later handler
// would also match it. Other CException and std::exception failures map to 1; throws of any other
// type are not caught here.
int RunCommandLine(const std::vector<std::string>& argumentList) {
    Arguments arguments(argumentList);
    try {
        return Dispatch(arguments);
    } catch (const CUsageException& error) {
        std::fprintf(stderr, "sfxpack: %s\nTry 'sfxpack --help'.\n",
                     error.GetErrorMessage().c_str());
        return kExitUsage;
    } catch (const CException& error) {
        std::fprintf(stderr, "sfxpack: %s\n", error.GetErrorMessage().c_str());
        return kExitFailure;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sfxpack: %s\n", error.what());
        return kExitFailure;
    }
}

}  // namespace sfxpack
