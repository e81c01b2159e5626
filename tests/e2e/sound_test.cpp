// The hardware model's sound from the command line: BASIC pokes the SID and --audio writes
// what it plays as a WAV file, which is measured here.

#include <gtest/gtest.h>

#include <cmath>

#include "common/wav_file.h"
#include "tests/e2e/run_program.h"
#include "tests/support/sound_analysis.h"

namespace tamo::e2e {
namespace {

// Volume 15, voice 1 at $1D45 (440 Hz) with attack 0 and sustain 15, then the gate with the
// waveform; two lines, as a line of BASIC holds 80 characters.
std::string pokesFor(int waveform) {
  return "poke 54296,15:poke 54273,29:poke 54272,69\\n"
         "poke 54277,0:poke 54278,240:poke 54276," +
         std::to_string(waveform + 1) + "\\n";
}

struct Recording {
  ProgramRun run;
  test::Sound sound;
  uint32_t rate = 0;
};

Recording record(const std::vector<std::string>& extra, const std::string& typed,
                 const char* frames) {
  TempFolder folder;
  const std::string wav = (folder.path() / "run.wav").string();
  std::vector<std::string> arguments = {"--headless", "--machine", "c64",     "--frames", frames,
                                        "--type",     typed,       "--audio", wav};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  Recording recording;
  recording.run = runTamo(arguments);
  std::vector<int16_t> samples;
  EXPECT_TRUE(parseWav(readFile(wav), samples, recording.rate)) << recording.run.err;
  recording.sound = test::soundOf(samples, recording.rate);
  return recording;
}

// The whole run, 48 kHz 16-bit mono: 500 frames of 19,656 cycles are 9.975 s. The last
// 2 seconds hold the tone; both chip models play it at 440 Hz.
TEST(Sound, BasicPokesAToneThatTheWavFileHolds) {
  for (const char* model : {"6581", "8580"}) {
    const Recording r = record({"--sid", model}, pokesFor(16), "500");
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_EQ(r.rate, 48000u);
    EXPECT_NEAR(r.sound.samples.size() / 48000.0, 500 * 19656 / 985248.0, 0.01);
    const auto tone = r.sound.between(8.0, 9.9);
    EXPECT_NEAR(test::frequencyByCrossings(tone, 48000), 440.0, 2.2) << model;
    EXPECT_GT(test::amplitudeAt(tone, 48000, 440), 0.05) << model;
    // Before the pokes the machine is silent.
    const auto before = r.sound.between(1.0, 2.0);
    EXPECT_LT(*std::max_element(before.begin(), before.end()), 0.01) << model;
  }
}

// A tune as a user would type it: BASIC reads eight notes from DATA and plays each on a
// triangle. In the WAV, each stretch of 200 ms within a note holds one note of the chromatic scale
// from C4 to C5 clearly above the others, and the notes follow one another as the DATA lists them.
TEST(Sound, ABasicScaleComesOutAsItsNotesInOrder) {
  const std::string program =
      "10 s=54272:poke s+24,15:poke s+5,0:poke s+6,240\\n"
      "20 for i=1 to 8:read h,l:poke s+1,h:poke s,l:poke s+4,17\\n"
      "30 for d=1 to 200:next:poke s+4,16:next\\n"
      "40 data 17,103,19,137,21,237,23,59,26,19,29,69,32,218,34,206\\n"
      "run\\n";
  const Recording r = record({}, program, "1000");
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  constexpr double kWindow = 0.2;  // fine enough to tell semitones apart
  std::vector<int> heard;          // semitones above C4, each stretch its strongest
  for (double at = 0; at + kWindow <= r.sound.samples.size() / 48000.0; at += kWindow / 4) {
    const auto x = r.sound.between(at, at + kWindow);
    if (*std::max_element(x.begin(), x.end()) < 0.02) continue;  // silence
    double best = 0;
    double second = 0;
    int note = -1;
    for (int semitone = 0; semitone <= 12; ++semitone) {
      const double a = test::amplitudeAt(x, 48000, 261.63 * std::pow(2.0, semitone / 12.0));
      if (a > best) {
        second = best;
        best = a;
        note = semitone;
      } else {
        second = std::max(second, a);
      }
    }
    if (best > 0.02 && best > 3 * second && (heard.empty() || heard.back() != note)) {
      heard.push_back(note);
    }
  }
  EXPECT_EQ(heard, (std::vector<int>{0, 2, 4, 5, 7, 9, 11, 12}));
}

TEST(Sound, AnUnwritableWavFileIsNamedWithStatusFour) {
  TempFolder folder;
  const std::string wav = (folder.path() / "missing" / "run.wav").string();
  const ProgramRun run =
      runTamo({"--headless", "--machine", "c64", "--frames", "5", "--audio", wav});
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find(wav), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tamo::e2e
