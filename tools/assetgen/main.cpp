// assetgen: draws every picture, sprite sheet, bitmap font and sound of Dice Jar into a
// resources folder. Output is deterministic: the same binary writes the same bytes every run.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Jobs.h"
#include "Mockup.h"
#include "Output.h"

namespace {

const char* kUsage =
    "usage: assetgen --out DIR [--stamp FILE] [--only NAME[,NAME...]] [--contact DIR] [--jobs N] [--list]\n"
    "  --out DIR      resources folder to write (created if missing)\n"
    "  --stamp FILE   file touched after a complete run\n"
    "  --only NAMES   run only the named jobs (see --list); their pictures are written as\n"
    "                 files of their own, not packed into the atlases\n"
    "  --contact DIR  also write contact sheets (contact-<page>.png) of what was drawn and,\n"
    "                 on a full run, mock-ups of the hall and an end screen (mockup-*.png)\n"
    "  --jobs N       worker threads (default: the machine's cores)\n"
    "  --list         print the job names and exit\n";

// Exit status 2 marks a bad command line, apart from the 1 that main returns when a run fails.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "assetgen: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Empty parts are dropped, so "a,,b," gives a and b. A text with no names gives an empty list,
// which main treats as no filter and so as a full run.
std::vector<std::string> splitComma(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos) end = s.size();
        if (end > start) parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<ag::Job> allJobs() {
    std::vector<ag::Job> jobs;
    // The order here is the order of --list and the order in which workers pick up jobs. The
    // braced list needs every group function to have the same signature.
    for (auto group : {ag::diceJobs, ag::diceSheetJobs, ag::itemSheetJobs, ag::hallJobs, ag::popupJobs,
                       ag::effectJobs, ag::fontJobs, ag::soundJobs, ag::houseAdJobs}) {
        auto g = group();
        jobs.insert(jobs.end(), g.begin(), g.end());
    }
    return jobs;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, stamp, contact;
    std::vector<std::string> only;
    bool list = false;
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is kept.
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value so the loop does not read it as an option. The next argument is
        // taken whatever it looks like, even if it starts with a dash.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--out")
            out = value();
        else if (a == "--stamp")
            stamp = value();
        else if (a == "--contact")
            contact = value();
        else if (a == "--only")
            only = splitComma(value());
        else if (a == "--jobs") {
            std::string v = value();
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // "8x" fails because parsing stops at the x, and an empty value fails because n stays
            // 0.
            if (*end != '\0' || n < 1 || n > 256) usageError("bad --jobs value '" + v + "'");
            workers = static_cast<unsigned>(n);
        } else if (a == "--list")
            list = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else
            usageError("unknown option '" + a + "'");
    }

    std::vector<ag::Job> jobs = allJobs();
    if (list) {
        for (const auto& j : jobs) std::printf("%s\n", j.name);
        return 0;
    }
    if (out.empty()) usageError("--out is required");
    if (!only.empty()) {
        // Names are checked before anything is written, so one misspelt name stops the whole run.
        for (const auto& name : only)
            if (std::none_of(jobs.begin(), jobs.end(), [&](const ag::Job& j) { return name == j.name; }))
                usageError("no job named '" + name + "'");
        std::erase_if(jobs, [&](const ag::Job& j) {
            return std::find(only.begin(), only.end(), j.name) == only.end();
        });
    }

    ag::Output output(out, !contact.empty());
    // Set before the threads start, since they all use this Output. A partial run would lack some
    // of the pictures an atlas needs, so it does not pack.
    output.packAtlases(only.empty());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < std::min<size_t>(workers, jobs.size()); ++w)
        pool.emplace_back([&] {
            // Each fetch_add hands an index to just one thread, and a thread stops at its first
            // index past the end. Jobs run side by side on one Output, so they must not depend on
            // each other's order.
            for (size_t i; (i = next.fetch_add(1)) < jobs.size();) jobs[i].run(output);
        });
    // Every job must have finished before the atlases are written or the clashes are looked up.
    for (auto& t : pool) t.join();
    if (only.empty()) output.writeAtlases();

    // This comes after the files are written, so a clash leaves them in place but ends the run
    // without contact sheets or stamp.
    auto clashes = output.searchPathClashes();
    if (!clashes.empty()) {
        for (const auto& c : clashes) std::fprintf(stderr, "assetgen: ambiguous bare name: %s\n", c.c_str());
        return 1;
    }
    if (!contact.empty()) {
        output.writeContactSheets(contact);
        if (only.empty()) ag::writeMockups(output, contact);
    }
    // The stamp comes last so that its presence means the steps above succeeded; --only runs write
    // it too.
    if (!stamp.empty()) {
        ag::makeParents(stamp);
        FILE* f = std::fopen(stamp.c_str(), "w");
        // The result of fclose counts as well, because buffered text may fail to reach the disk
        // only at that point.
        if (!f || std::fprintf(f, "%zu files\n", output.fileCount()) < 0 || std::fclose(f) != 0) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", stamp.c_str());
            return 1;
        }
    }
    std::printf("assetgen: %zu files written to %s\n", output.fileCount(), out.c_str());
    return 0;
}
