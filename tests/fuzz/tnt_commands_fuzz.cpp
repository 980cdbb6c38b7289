// Fuzzing target: the stand-in's command reader, carrying out any command file as tnt does. Logs
// and drawings are written, but only under plain names in a folder of the target's own, emptied
// after every input, so that no input can write anywhere else; loops and arrays are bounded.
#include "fuzz_input.h"
#include "session.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path workFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tnt_commands_fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    return pattern;
}

bool isPlainName(const std::string& name) {
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

void emptyFolder(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::remove_all(entry.path());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const std::filesystem::path folder = workFolder();
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vorlan::fuzzing::FuzzInput input = vorlan::fuzzing::wholeText(data, size);
    const tntlite::SourceFile source{"fuzz.run", input.text};
    {
        tntlite::Session session;
        session.mayCreate = isPlainName;
        // Far above what vorlan's scripts need (a pass per node, an entry per node), low enough that
        // no input runs for seconds or takes gigabytes because it asks to.
        session.limits.loopPasses = 100000;
        session.limits.arrayEntries = 10000000;
        try {
            tntlite::runSource(session, source);
        } catch (const tntlite::ScriptError&) {
            // A refused command file is a correct outcome.
        }
    }
    emptyFolder(std::filesystem::current_path());
    return 0;
}
