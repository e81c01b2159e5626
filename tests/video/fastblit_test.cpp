/*
 * Drives FastBlit against a display box that logs each surface creation, release and stretch as
 * text in one list, so the tests compare the order of calls as well as their result. Surfaces
 * write to the same list from their destructor, which makes the moment of release visible. Pixels
 * come back as a copy taken at each stretch, and failure messages through the callback handed to
 * the blitter.
 */
#include "video/fastblit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamo::test {
namespace {

using Events = std::vector<std::string>;

std::string sized(const char* what, int32_t width, int32_t height) {
  return std::string(what) + " " + std::to_string(width) + "x" + std::to_string(height);
}

class RecordingSurface : public Surface {
 public:
  RecordingSurface(Events& events, int32_t width, int32_t height)
      : events_(events), width_(width), height_(height), bits_(width * height) {}
  ~RecordingSurface() override { events_.push_back(sized("release", width_, height_)); }
  uint32_t* bits() override { return bits_.data(); }
  const std::vector<uint32_t>& contents() const { return bits_; }

 private:
  // Refers to the box's own list, so a surface must be destroyed before the box that made it.
  Events& events_;
  int32_t width_, height_;
  std::vector<uint32_t> bits_;
};

// A display box that records every surface made, released and stretched onto it.
class RecordingBox : public DisplayBox {
 public:
  std::unique_ptr<Surface> createSurface(int32_t width, int32_t height) override {
    // Logged before the outcome is known, so a refused attempt leaves an entry too; the null
    // return is what tells the blitter of the failure.
    events.push_back(sized(failCreation ? "create failed" : "create", width, height));
    if (failCreation) return nullptr;
    return std::make_unique<RecordingSurface>(events, width, height);
  }
  void stretch(Surface& surface, int32_t width, int32_t height) override {
    events.push_back(sized("stretch", width, height));
    // The cast holds because createSurface makes nothing but RecordingSurface. Copying keeps the
    // pixels readable after the surface is overwritten or released.
    lastStretched = static_cast<RecordingSurface&>(surface).contents();
  }

  bool failCreation = false;
  Events events;
  std::vector<uint32_t> lastStretched;
};

struct BlitFixture : ::testing::Test {
  RecordingBox box;  // outlives the blitter, whose surface reports its release to the box
  std::vector<std::string> messages;
  // 64000 zeroed pixels, enough for the largest size used here; a 320x192 blit needs only the
  // first 61440.
  std::vector<int32_t> frame = std::vector<int32_t>(320 * 200);
  FastBlit blit{[this](const std::string& text) { messages.push_back(text); }};
};

TEST_F(BlitFixture, SameSizeReusesTheSurfaceAndCopiesEveryFrame) {
  frame[0] = 0x0033EF;
  blit.Blit32(frame.data(), box, 320, 200);
  uint32_t* const firstBits = blit.dibbits;
  frame[0] = 0x0000AF;
  frame.back() = -1;  // copied as it is, sign bit and all
  blit.Blit32(frame.data(), box, 320, 200);

  EXPECT_EQ(box.events, (Events{"create 320x200", "stretch 320x200", "stretch 320x200"}));
  EXPECT_EQ(blit.dibbits, firstBits);
  EXPECT_EQ(box.lastStretched.front(), 0x0000AFu);
  EXPECT_EQ(box.lastStretched.back(), 0xFFFFFFFFu);
  EXPECT_EQ(blit.dibdepth, 32);
  EXPECT_TRUE(messages.empty());
}

TEST_F(BlitFixture, NewSizeReleasesTheOldSurfaceBeforeMakingTheNew) {
  blit.Blit32(frame.data(), box, 320, 192);
  // Drops the first blit's entries, so the list compared below starts with the change of size.
  box.events.clear();
  blit.Blit32(frame.data(), box, 320, 200);

  EXPECT_EQ(box.events, (Events{"release 320x192", "create 320x200", "stretch 320x200"}));
  EXPECT_EQ(blit.dibwidth, 320);
  EXPECT_EQ(blit.dibheight, 200);
}

TEST_F(BlitFixture, ZeroWidthOrHeightDoesNothing) {
  for (const auto& [width, height] : {std::pair{0, 200}, std::pair{320, 0}, std::pair{0, 0}}) {
    blit.Blit32(frame.data(), box, width, height);
  }
  EXPECT_TRUE(box.events.empty());
  // Depth and width still at 0 show that a call with an empty size leaves the blitter's state
  // alone, besides drawing nothing.
  EXPECT_EQ(blit.dibdepth, 0);
  EXPECT_EQ(blit.dibwidth, 0);
  EXPECT_EQ(blit.dibsection, nullptr);
}

TEST_F(BlitFixture, FailedSurfaceIsReportedOnceAndNothingIsDrawnUntilTheSizeChanges) {
  box.failCreation = true;
  blit.Blit32(frame.data(), box, 320, 200);
  // The same size again must neither retry the creation nor repeat the message, hence one event
  // and one message for two calls.
  blit.Blit32(frame.data(), box, 320, 200);

  EXPECT_EQ(messages, std::vector<std::string>{"CreateDIBSection 32 Failed"});
  EXPECT_EQ(box.events, Events{"create failed 320x200"});
  EXPECT_EQ(blit.dibdepth, 32);
  EXPECT_EQ(blit.dibbits, nullptr);

  box.failCreation = false;
  box.events.clear();
  // A height of 192 instead of 200 is enough to trigger a new attempt. No release precedes it,
  // since the failed attempt left no surface.
  blit.Blit32(frame.data(), box, 320, 192);
  EXPECT_EQ(box.events, (Events{"create 320x192", "stretch 320x192"}));
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace tamo::test
