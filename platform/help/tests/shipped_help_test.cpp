#include <gtest/gtest.h>

#include <filesystem>

#include "dw/help/help_file.h"

namespace dw::help {
namespace {

// Every topic number the program can ask for: the pages' help contexts, the Help buttons
// that choose a topic (by panel state, by platform, by step), the menu entries, and the
// message boxes whose F1 opens a topic.
constexpr int32_t kRequestedTopics[] = {
    1,  4,  5,  6,  7,  8,  9,  10, 11, 12, 17, 19, 28, 29, 30, 31, 32, 35, 37, 39, 40,
    42, 43, 51, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 69, 70, 71, 78,
};

TEST(ShippedHelpFileTest, HoldsEveryRequestedTopicWithRealTextAndSoundLinks) {
    const auto path = std::filesystem::path(DW_SOURCE_DIR) / "program" / "Dw98help.hlp";
    HelpFile::LoadError error = HelpFile::LoadError::None;
    const auto file = HelpFile::load(path, &error);
    ASSERT_TRUE(file) << path;
    for (const Diagnostic& d : file->diagnostics()) {
        ADD_FAILURE() << path.filename().string() << ":" << d.line << ": " << d.message;
    }
    for (int32_t number : kRequestedTopics) {
        const Topic* topic = file->find(number);
        if (topic == nullptr) {
            ADD_FAILURE() << "topic " << number << " is missing";
            continue;
        }
        EXPECT_GE(topic->text.size(), 200u) << "topic " << number << " has hardly any text";
        EXPECT_EQ(topic->text.find("TODO"), std::string::npos) << "topic " << number;
    }
    // The contents topic reaches every other topic of the file by its links.
    const Topic* contents = file->find(1);
    ASSERT_NE(contents, nullptr);
    std::vector<int32_t> reached{1};
    for (size_t i = 0; i < reached.size(); ++i) {
        for (const Link& l : file->find(reached[i])->links) {
            if (std::find(reached.begin(), reached.end(), l.topic) == reached.end()) {
                reached.push_back(l.topic);
            }
        }
    }
    for (const Topic& t : file->topics()) {
        EXPECT_NE(std::find(reached.begin(), reached.end(), t.number), reached.end())
            << "topic " << t.number << " cannot be reached from the contents";
    }
}

} // namespace
} // namespace dw::help
