// Marker files: 4-byte records, a trailing group ignored, failures reported.
#include <gtest/gtest.h>

#include "cues/Markerfile.h"
#include "support/ScriptedServices.h"
#include "support/WavFixture.h"

namespace vornel {
namespace {

using test::ReadFile;
using test::ScriptedServices;
using test::TempDir;
using test::WriteFile;

TEST(Markerfile, RecordsAreLittleEndianInListOrder) {
    ScriptedServices ui;
    TempDir dir;
    const std::string path = dir / "side.mkr";
    // The file is bare 32-bit values with no header or count. The values go down from one to the
    // next, so sorting them would be noticed, and -1 shows that the sign survives.
    ASSERT_TRUE(SaveMarkerFile(path, {0x01020304, 5, -1}));
    const std::vector<uint8_t> expected = {4, 3, 2, 1, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ReadMarkerFile(path), (std::vector<int32_t>{0x01020304, 5, -1}));
}

TEST(Markerfile, ATrailingPartRecordIsIgnored) {
    ScriptedServices ui;
    TempDir dir;
    const std::string path = dir / "ten.mkr";
    // 10 / 4 gives two whole records; the two bytes left over are dropped without failing the
    // read.
    WriteFile(path, {10, 0, 0, 0, 20, 0, 0, 0, 7, 7}); // 10 bytes: two markers
    EXPECT_EQ(ReadMarkerFile(path), (std::vector<int32_t>{10, 20}));
}

TEST(Markerfile, FailuresAreReported) {
    ScriptedServices ui;
    TempDir dir;
    // A file that cannot be opened gives no list at all, which differs from an empty list.
    EXPECT_EQ(ReadMarkerFile(dir / "none.mkr"), std::nullopt);
    EXPECT_EQ(ui.LastMessage(), "Failed to open file " + (dir / "none.mkr"));
    // Saving does not create folders, and the message names the folder without the file name.
    EXPECT_FALSE(SaveMarkerFile(dir / "no/such/folder.mkr", {1}));
    EXPECT_EQ(ui.LastMessage(), "Folder " + (dir / "no/such") + " does not exist");
}

TEST(Markerfile, ClearingARangeKeepsTheRest) {
    std::vector<int32_t> markers = {5, 10, 10, 20, 30};
    // Both ends belong to the range, and a position listed twice loses both entries.
    ClearMarkers(markers, 10, 20);
    EXPECT_EQ(markers, (std::vector<int32_t>{5, 30}));
}

} // namespace
} // namespace vornel
