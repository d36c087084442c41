// The walk over a picture file's records: each record by its length field,
// and the skip to record k that the picture calls make.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screenutil/gdfrecord.h"

namespace {

std::string lengthField(uint32_t n) {
    return {char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF), char(n >> 24)};
}

std::string record(const std::string& body) { return lengthField(uint32_t(body.size())) + body; }

struct Place {
    int64_t at;   // the record's first byte, after its length field
    uint32_t length;
    bool operator==(const Place&) const = default;
};

TEST(RecordWalk, FindsEachWholeRecordAndStopsAtTheFirstThatIsNot) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Place> places;
        bool whole;   // the last record ends with the file
    } cases[] = {
        {"no records", "", {}, true},
        {"one", record("abcdefgh"), {{4, 8}}, true},
        {"empty records", std::string(12, '\0'), {{4, 0}, {8, 0}, {12, 0}}, true},
        {"three of other lengths", record("ab") + record("") + record("cdefg"), {{4, 2}, {10, 0}, {14, 5}}, true},
        {"a length field cut short", record("ab") + std::string("\x05\0", 2), {{4, 2}}, false},
        {"a record cut short", record("ab") + lengthField(9) + "xyz", {{4, 2}}, false},
        {"a length past any file", record("ab") + lengthField(0xFFFFFFFF) + "xyz", {{4, 2}}, false},
        {"a record one byte short", lengthField(4) + "abc", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FILE* fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), fp), c.bytes.size());
        int64_t size = GDFFileSize(fp);
        EXPECT_EQ(size, int64_t(c.bytes.size()));
        EXPECT_EQ(std::ftell(fp), 0);
        std::vector<Place> places;
        int64_t pos = 0;
        for (uint32_t len; GDFRecordAt(fp, size, pos, &len); pos += GDF_LENGTHSIZE + len) {
            places.push_back({int64_t(std::ftell(fp)), len});
            ASSERT_LE(places.size(), c.places.size());
        }
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(pos == size, c.whole);
        uint32_t len = 7;
        EXPECT_EQ(GDFRecordAt(fp, size, pos, &len), 0);
        EXPECT_EQ(len, 0u);
        // Record k found from the start is the walk's k-th, and the one after
        // the last is not there.
        for (size_t k = 0; k <= places.size(); ++k) {
            len = 7;
            int16_t found = GDFSeekRecord(fp, uint32_t(k), &len);
            ASSERT_EQ(found, k < places.size() ? 1 : 0) << k;
            if (!found) {
                EXPECT_EQ(len, 0u);
                continue;
            }
            EXPECT_EQ(len, places[k].length) << k;
            EXPECT_EQ(std::ftell(fp), places[k].at) << k;
        }
        std::fclose(fp);
    }
}

}  // namespace
