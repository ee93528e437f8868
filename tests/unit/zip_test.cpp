/*
 * Checks eng::extractZip on archives built with minizip in a temporary folder. Most tests write an
 * archive, unpack it into a folder beside it, then compare the returned result and the list of
 * files under their common base, which also shows a file that landed next to the target instead of
 * inside it. Refused entries are listed in the result and leave it ok, while a broken archive
 * makes it fail. The last test follows unpacked files into the file lookup, where they must win
 * over resources of the same name.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Zip.h"

namespace {

namespace fs = std::filesystem;

// The name is stored just as written, so a test can use parent steps, backslashes or a trailing
// slash, which marks a folder entry.
struct Entry {
    std::string name;
    std::string data;
};

// The ASSERT macros need a function returning void, and a failure ends just this helper, not the
// test that called it.
void writeZip(const std::string& path, const std::vector<Entry>& entries) {
    // Create mode starts the archive afresh, so a test can write the same path twice without
    // keeping the earlier entries.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry& e : entries) {
        ASSERT_EQ(zipOpenNewFileInZip64(zip, e.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the central directory at the end of the file; without it the archive cannot
    // be read.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string randomBytes(size_t n) {
    // The fixed seed gives the same bytes for the same length, so a test can call this again for
    // the expected content. Such bytes hardly compress, which keeps an archive about as large as
    // its data; the truncation and damage tests depend on that.
    std::mt19937 gen(7);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen());
    return out;
}

class ZipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.ok());
        base_ = temp_.path().string();
        archive_ = base_ + "/0.zip";
        // This folder is only named here, not created: extraction has to make it.
        out_ = base_ + "/out";
    }

    // Every file under the base folder, relative to it, sorted.
    std::vector<std::string> allFiles() const {
        std::vector<std::string> names;
        // The iterator does not enter linked folders, so files behind a link are listed once,
        // under their real path. Folders themselves are left out, and the sort is needed because
        // the directory order is unspecified.
        for (const auto& e : fs::recursive_directory_iterator(base_))
            if (e.is_regular_file()) names.push_back(fs::relative(e.path(), base_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir temp_{"dicejar-zip"};
    std::string base_, archive_, out_;
};

TEST_F(ZipTest, NestedEntriesExtractWithTheirFolders) {
    writeZip(archive_, {{"top.txt", "top"},
                        {"scenes/", ""},
                        {"scenes/QvIconAd_x.json", "{\"k\":1}"},
                        {"pics/deep/er/icon.png", randomBytes(5000)},
                        {"./dot/a.txt", "dot"}});
    eng::ZipResult r = eng::extractZip(archive_, out_);
    EXPECT_TRUE(r.ok) << r.error;
    // Five entries give four files, as the folder entry scenes/ is not counted.
    EXPECT_EQ(r.filesWritten, 4);
    EXPECT_TRUE(r.refused.empty());
    EXPECT_EQ(readFile(out_ + "/top.txt"), "top");
    EXPECT_EQ(readFile(out_ + "/scenes/QvIconAd_x.json"), "{\"k\":1}");
    EXPECT_EQ(readFile(out_ + "/pics/deep/er/icon.png"), randomBytes(5000));
    EXPECT_EQ(readFile(out_ + "/dot/a.txt"), "dot");
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"0.zip", "out/dot/a.txt", "out/pics/deep/er/icon.png",
                                                    "out/scenes/QvIconAd_x.json", "out/top.txt"}));

    // Unpacking again replaces the files in place.
    writeZip(archive_, {{"top.txt", "new"}});
    EXPECT_TRUE(eng::extractZip(archive_, out_).ok);
    EXPECT_EQ(readFile(out_ + "/top.txt"), "new");
}

TEST_F(ZipTest, UnsafeNamesAreRefusedWhileSiblingsExtract) {
    // Backslashes count as separators, and a drive prefix is refused with or without a slash after
    // it. In a/../../x.txt the depth runs 1, 0, -1, which leaves the folder, while a/../inside.txt
    // stays at 0. The name a/.. also ends at 0 but stands for the folder itself, so it is refused.
    const std::vector<std::string> unsafe = {
        "../evil.txt",
        base_ + "/abs.txt",
        "a/../../x.txt",
        "..\\win.txt",
        "sub\\..\\..\\win2.txt",
        "C:/drive.txt",
        "c:drive2.txt",
        "..",
        "a/..",
    };
    std::vector<Entry> entries = {{"good.txt", "good"}};
    for (const auto& name : unsafe) entries.push_back({name, "bad"});
    entries.push_back({"a/../inside.txt", "inside"});  // climbs back down: still in the folder
    writeZip(archive_, entries);

    eng::ZipResult r = eng::extractZip(archive_, out_);
    EXPECT_TRUE(r.ok) << r.error;
    // The names come back as stored and in archive order.
    EXPECT_EQ(r.refused, unsafe);
    EXPECT_EQ(r.filesWritten, 2);
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"0.zip", "out/good.txt", "out/inside.txt"}));
}

TEST_F(ZipTest, TheOwnersFilesAreRefused) {
    const std::vector<std::string> kept = {"settings.json", "dicejar.lock"};
    // A kept name covers itself, the name followed by a dot and more, and anything below it as a
    // folder, once a leading ./ is dropped. It holds at the top level only: settings.jsonx and
    // ads/settings.json are near misses that must still unpack.
    const std::vector<std::string> refused = {"settings.json", "settings.json.bad.1", "./dicejar.lock",
                                              "settings.json/inner.txt"};
    std::vector<Entry> entries = {{"settings.jsonx", "near"}, {"ads/settings.json", "nested"}};
    for (const auto& name : refused) entries.push_back({name, "bad"});
    writeZip(archive_, entries);

    eng::ZipResult r = eng::extractZip(archive_, out_, eng::kZipMaxEntryBytes, kept);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.refused, refused);
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"0.zip", "out/ads/settings.json", "out/settings.jsonx"}));
}

TEST_F(ZipTest, LinksAlreadyInTheFolderLeadNoEntryOutOfIt) {
    // out/link -> outside/, out/inner/up -> outside/, out/dangling -> outside/none,
    // out/file.txt -> outside/target.txt, out/plain is a file.
    const std::string outside = base_ + "/outside";
    fs::create_directories(outside);
    fs::create_directories(out_ + "/inner");
    { std::ofstream(outside + "/target.txt") << "untouched"; }
    { std::ofstream(out_ + "/plain") << "plain"; }
    fs::create_directory_symlink(outside, out_ + "/link");
    fs::create_directory_symlink(outside, out_ + "/inner/up");
    // The target does not exist, so creating missing folders through this link would make a new
    // one outside.
    fs::create_directory_symlink(outside + "/none", out_ + "/dangling");
    fs::create_symlink(outside + "/target.txt", out_ + "/file.txt");

    // Besides paths through links, this refuses the bare folder entry link/ and an entry that
    // needs a folder where the file plain stands.
    const std::vector<std::string> refused = {"link/evil.txt", "inner/up/evil.txt", "link/",
                                              "dangling/evil.txt", "plain/evil.txt"};
    std::vector<Entry> entries;
    for (const auto& name : refused) entries.push_back({name, "bad"});
    entries.push_back({"file.txt", "replaced"});  // replaces the link itself
    entries.push_back({"inner/ok.txt", "ok"});
    writeZip(archive_, entries);

    eng::ZipResult r = eng::extractZip(archive_, out_);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.refused, refused);
    EXPECT_EQ(r.filesWritten, 2);
    EXPECT_EQ(readFile(outside + "/target.txt"), "untouched");
    EXPECT_FALSE(fs::is_symlink(out_ + "/file.txt"));
    EXPECT_EQ(readFile(out_ + "/file.txt"), "replaced");
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"0.zip", "out/file.txt", "out/inner/ok.txt", "out/plain",
                                                    "outside/target.txt"}));
}

TEST_F(ZipTest, EntriesOverTheSizeCapAreRefused) {
    // The zeros are 2,097,152 bytes unpacked but deflate to a few kilobytes, so the cap of
    // 1,048,576 has to apply to the unpacked size.
    writeZip(archive_, {{"bomb.bin", std::string(2 << 20, '\0')}, {"small.txt", "ok"}});
    eng::ZipResult r = eng::extractZip(archive_, out_, 1 << 20);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.refused, std::vector<std::string>{"bomb.bin"});
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"0.zip", "out/small.txt"}));
}

TEST_F(ZipTest, AnUnderstatedSizeCannotWritePastTheCap) {
    // The deflated bytes of 2 MB, taken raw from a first archive, stored under a header that claims
    // 100 bytes (with the checksum of those first 100 bytes).
    const std::string payload(2 << 20, 'z');
    const std::string source = base_ + "/source.zip";
    // The second entry is there so that minizip computes the checksum of the first 100 bytes.
    writeZip(source, {{"full", payload}, {"head", payload.substr(0, 100)}});
    unzFile in = unzOpen64(source.c_str());
    ASSERT_NE(in, nullptr);
    unz_file_info64 info;
    ASSERT_EQ(unzLocateFile(in, "head", 0), UNZ_OK);
    ASSERT_EQ(unzGetCurrentFileInfo64(in, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    // Copied now, because the next query overwrites info.
    const uLong headCrc = info.crc;
    ASSERT_EQ(unzLocateFile(in, "full", 0), UNZ_OK);
    ASSERT_EQ(unzGetCurrentFileInfo64(in, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    std::string packed(info.compressed_size, '\0');
    int method = 0, level = 0;
    // The last argument asks for raw reading: the deflated bytes come out as stored, without being
    // inflated.
    ASSERT_EQ(unzOpenCurrentFile2(in, &method, &level, 1), UNZ_OK);
    ASSERT_EQ(unzReadCurrentFile(in, packed.data(), static_cast<unsigned>(packed.size())),
              static_cast<int>(packed.size()));
    unzCloseCurrentFile(in);
    unzClose(in);
    fs::remove(source);

    zipFile zip = zipOpen64(archive_.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip2(zip, "liar.bin", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size())), ZIP_OK);
    // A raw entry takes its unpacked size and checksum from the caller, and this is where the
    // false 100 goes in.
    ASSERT_EQ(zipCloseFileInZipRaw(zip, 100, headCrc), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);

    // The claimed 100 bytes pass a cap of 1000, so the limit must hold while the data is inflated.
    // The result is not checked: refusing the entry and cutting it short would both do, as long as
    // no file on disk exceeds the cap.
    eng::extractZip(archive_, out_, 1000);
    for (const auto& name : allFiles()) {
        if (name != "0.zip") {
            EXPECT_LE(fs::file_size(base_ + "/" + name), 1000u) << name;
        }
    }
}

TEST_F(ZipTest, TruncatedArchiveFailsCleanly) {
    writeZip(archive_, {{"a.txt", randomBytes(20000)}, {"b.txt", randomBytes(20000)}});
    // The central directory sits at the end, so halving the file removes it and no entry can be
    // listed, not even the first.
    fs::resize_file(archive_, fs::file_size(archive_) / 2);
    eng::ZipResult r = eng::extractZip(archive_, out_);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(r.filesWritten, 0);
    EXPECT_EQ(allFiles(), std::vector<std::string>{"0.zip"});
}

TEST_F(ZipTest, DamagedEntryFailsAndLeavesNoHalfFile) {
    // Stored-looking random data: the damage shows only in the checksum at the end of the entry.
    writeZip(archive_, {{"first.txt", "first"}, {"second.bin", randomBytes(200000)}, {"third.txt", "third"}});
    {
        // Opening for reading as well as writing keeps the content; writing alone would empty the
        // file. The inner block closes the stream, so the change is on disk before extraction.
        std::fstream f(archive_, std::ios::in | std::ios::out | std::ios::binary);
        // Nearly the whole archive is second.bin, so its middle falls inside that entry's data.
        // Four bytes are overwritten in place, which leaves the sizes and the central directory
        // intact.
        f.seekp(static_cast<std::streamoff>(fs::file_size(archive_) / 2));
        f.write("\xde\xad\xbe\xef", 4);
    }
    eng::ZipResult r = eng::extractZip(archive_, out_);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("checksum"), std::string::npos) << r.error;
    // What was unpacked before the damage stays, the damaged file is removed, and third.txt is not
    // unpacked although it is intact.
    EXPECT_EQ(r.filesWritten, 1);
    EXPECT_EQ(allFiles(), (std::vector<std::string>{"0.zip", "out/first.txt"}));
}

TEST_F(ZipTest, MissingOrForeignFilesFail) {
    EXPECT_FALSE(eng::extractZip(base_ + "/none.zip", out_).ok);
    { std::ofstream(archive_) << "this is not an archive, just text long enough to look at"; }
    eng::ZipResult foreign = eng::extractZip(archive_, out_);
    EXPECT_FALSE(foreign.ok);
    EXPECT_FALSE(foreign.error.empty());
    EXPECT_EQ(allFiles(), std::vector<std::string>{"0.zip"});
}

TEST_F(ZipTest, UnpackedFilesStandInFrontOfTheResourcesTheyShadowAtOnce) {
    // As the game serves them: the writable folder is searched before the resources root.
    fs::create_directories(base_ + "/res/music");
    std::ofstream(base_ + "/res/music/x.mp3") << "resource";
    eng::FileUtils& files = eng::FileUtils::getInstance();
    files.setResourceRoot(base_ + "/res");
    files.setWritablePath(out_);
    files.setSearchPaths({files.getWritablePath()});
    EXPECT_EQ(files.fullPathForFilename("music/x.mp3"), base_ + "/res/music/x.mp3");
    EXPECT_EQ(files.fullPathForFilename("music/x.mp3"), base_ + "/res/music/x.mp3");  // now remembered

    writeZip(archive_, {{"music/x.mp3", "unpacked"}});
    ASSERT_TRUE(eng::extractZip(archive_, out_).ok);
    // Nothing is cleared by hand in between: once extraction returns, the lookup must give the new
    // file, not the path it gave twice before.
    EXPECT_EQ(files.fullPathForFilename("music/x.mp3"), out_ + "/music/x.mp3");
    // The instance is shared, so the search path into this test's temporary folder is taken out
    // again.
    files.setSearchPaths({});
}

}  // namespace
