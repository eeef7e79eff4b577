/*
 * Tests how effect slots are chosen, copied, reused and evicted, how pitch variation uses the
 * shared random generator, and how loop channels, the name rule, suspend and restore behave. The
 * fixture writes mono 16-bit ramp effects into a scratch data/sound folder. It then starts the
 * global SoundManager on the manual backend, so no sound moves until a test calls Mix with a frame
 * count. Cursors are read back as byte offsets: with mono 16-bit data, Mix(100) moves a playing
 * buffer's cursor by 200.
 */
#include "audio/sound_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/wave_file.h"
#include "core/data_files.h"
#include "core/variant.h"
#include "platform/random.h"
#include "sound_test_files.h"
#include "world/headless_world_services.h"

namespace {

// A short effect has ended after any Mix of 100 frames or more. A long one still plays after the
// few hundred frames most tests mix, and ends only where 20000 frames are mixed.
constexpr uint32_t kShortFrames = 100;
constexpr uint32_t kLongFrames = 10000;

// Sample i is i*3, so every frame after the first is non-zero, and a non-zero output sample shows
// the effect's data reached the mix.
std::vector<uint8_t> Ramp16(uint32_t frames) {
  std::vector<uint8_t> pcm;
  for (uint32_t i = 0; i < frames; ++i) AppendLe16(pcm, i * 3);
  return pcm;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteEffect("short.wav", kShortFrames);
    WriteEffect("other.wav", kShortFrames);
    WriteEffect("long.wav", kLongFrames);
    // On the manual backend the tests drive the device's clock: buffers advance only inside Mix.
    ASSERT_TRUE(sound->Init(nullptr, SoundManager::kPriorityLevel, platform::SoundBackend::kManual));
  }

  void WriteEffect(const std::string& name, uint32_t frames, uint32_t rate = 44100) {
    WriteBytes(sound_test::SoundPath(dir, name), sound_test::SimpleWave(1, rate, 16, Ramp16(frames)));
  }

  void Mix(uint32_t frames) { sound->GetDevice()->Mix(frames); }

  // Returns the play cursor in bytes, not frames; the write cursor is not wanted, so nullptr is
  // passed for it.
  uint32_t Cursor(int slot) {
    uint32_t play = 0;
    sound->Slot(slot).Buffer().GetCurrentPosition(&play, nullptr);
    return play;
  }

  // Members are built in declaration order and destroyed in reverse, so the scratch folder exists
  // before DataFiles and SoundManager start and outlives them.
  ScratchDir dir{"data/sound"};
  ScopedGlobal<DataFiles> files;
  ScopedGlobal<SoundManager> sound;
};

struct Step {
  enum Op { kPlay, kPreload, kMix, kSuspend, kRestore } op;
  const char* name;
  int value;  // expected slot of a play, 1/0 for a preload, frames of a mix
};

// In the first scenario, short.wav (100 frames) has ended after the 200-frame mix, so it is reused
// in slot 2; LONG.WAV, with both long copies still playing, takes the next free slot, 4. In the
// second, SuspendAll releases the idle short.wav in slot 0. After 20000 frames both long copies
// are idle, and long.wav returns to its slot 1 rather than taking the free slot 0. In the third, a
// repeated preload still succeeds, and the plays find the two preloaded slots.
TEST_F(SoundManagerTest, SlotChoice) {
  const struct {
    const char* what;
    std::vector<Step> steps;
  } scenarios[] = {
      {"a playing sound is duplicated, an idle one reused",
       {{Step::kPlay, "long.wav", 0}, {Step::kPlay, "long.wav", 1}, {Step::kPlay, "short.wav", 2},
        {Step::kMix, "", 200}, {Step::kPlay, "short.wav", 2}, {Step::kPlay, "other.wav", 3},
        {Step::kPlay, "missing.wav", -1}, {Step::kPlay, "LONG.WAV", 4}}},
      {"an idle slot of the sound wins over an earlier free slot",
       {{Step::kPlay, "short.wav", 0}, {Step::kPlay, "long.wav", 1}, {Step::kPlay, "long.wav", 2},
        {Step::kMix, "", 200}, {Step::kSuspend, "", 0}, {Step::kRestore, "", 0},
        {Step::kMix, "", 20000}, {Step::kPlay, "long.wav", 1}, {Step::kPlay, "short.wav", 0}}},
      {"preloaded sounds are played from their slots",
       {{Step::kPreload, "short.wav", 1}, {Step::kPreload, "long.wav", 1}, {Step::kPreload, "short.wav", 1},
        {Step::kPreload, "missing.wav", 0}, {Step::kPlay, "long.wav", 1}, {Step::kPlay, "short.wav", 0}}},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.what);
    // Each scenario gets its own manager, so no slot state carries over from the scenario before.
    ScopedGlobal<SoundManager> fresh;
    ASSERT_TRUE(fresh->Init(nullptr, 2, platform::SoundBackend::kManual));
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
      const Step& s = scenario.steps[i];
      switch (s.op) {
        case Step::kPlay: EXPECT_EQ(fresh->PlaySound(s.name, false, false), s.value) << "step " << i; break;
        case Step::kPreload: EXPECT_EQ(fresh->PreloadSound(s.name), s.value != 0) << "step " << i; break;
        case Step::kMix: fresh->GetDevice()->Mix(static_cast<uint32_t>(s.value)); break;
        case Step::kSuspend: fresh->SuspendAll(); break;
        case Step::kRestore: fresh->RestoreAll(); break;
      }
    }
  }
}

TEST_F(SoundManagerTest, FortyFirstCopyRestartsTheLastOne) {
  for (int i = 0; i < SoundManager::kEffectSlots; ++i) ASSERT_EQ(sound->PlaySound("long.wav", false, false), i);
  Mix(100);
  // With no slot free or idle, the new copy restarts the last slot: its cursor returns to 0, while
  // slot 38 keeps the 200 bytes it played.
  EXPECT_EQ(sound->PlaySound("long.wav", false, false), SoundManager::kEffectSlots - 1);
  EXPECT_EQ(Cursor(39), 0u);
  EXPECT_EQ(Cursor(38), 200u);
  EXPECT_TRUE(sound->Slot(39).IsPlaying());

  // A restart that cannot play is reported, not passed off as played.
  sound->GetDevice()->Close();
  EXPECT_EQ(sound->PlaySound("long.wav", false, false), -1);
}

// Forty different tones fill the slots. Only tone17 is short, so after 200 frames it is the only
// idle slot.
TEST_F(SoundManagerTest, EvictsTheLastIdleOtherSoundThenTheLastPlayingOne) {
  for (int i = 0; i < SoundManager::kEffectSlots; ++i) {
    const std::string name = "tone" + std::to_string(i) + ".wav";
    WriteEffect(name, i == 17 ? kShortFrames : kLongFrames);
    ASSERT_EQ(sound->PlaySound(name, false, false), i);
  }
  Mix(200);  // only tone17 has finished
  testing::internal::CaptureStderr();
  // short.wav is not loaded anywhere, so it takes idle slot 17 in preference to the playing ones;
  // the stderr message is checked word for word.
  EXPECT_EQ(sound->PlaySound("short.wav", false, false), 17);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "stopped not sound buffer used\n");
  EXPECT_EQ(sound->Slot(17).Name(), "short.wav");

  testing::internal::CaptureStderr();
  // No idle slot remains, so other.wav evicts the last playing slot, 39, and writes nothing to
  // stderr.
  EXPECT_EQ(sound->PlaySound("other.wav", false, false), 39);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // A name that cannot be loaded loses the evicted sound and leaves the slot empty.
  EXPECT_EQ(sound->PlaySound("missing.wav", false, false), -1);
  EXPECT_FALSE(sound->Slot(39).IsLoaded());
}

// The second program has no frequency control: every effect plays at its own rate.
TEST_F(SoundManagerTest, PitchVariationUsesFiveStepsAroundTheBase) {
  // The effect has only ten frames, so each Mix(100) below leaves slot 0 idle and the next play
  // reuses it.
  WriteEffect("p.wav", 10, 22050);
  // A fixed seed makes the pitch draws, and so the expected rates, repeatable.
  platform::Srand(1);
  // The five rates run from 10/12 to 14/12 of 22050, in steps of about 22050/12.
  const uint32_t expected[] = {18375, 18375, 22050, 20213, 25725, 18375, 23887, 20213, 18375, 18375};
  for (uint32_t varied : expected) {
    // Without pitch control the slot plays at the file's own rate, whatever was drawn.
    const uint32_t hz = kEffectPitchControl ? varied : 22050u;
    ASSERT_EQ(sound->PlaySound("p.wav", false, true), 0);
    EXPECT_EQ(sound->Slot(0).CurrentFrequency(), hz);
    EXPECT_EQ(sound->Slot(0).BaseFrequency(), 22050u);
    uint32_t set = 0;
    sound->Slot(0).Buffer().GetFrequency(set);
    EXPECT_EQ(set, hz);
    Mix(100);
  }
  // A play without pitch variation sets the base rate again.
  ASSERT_EQ(sound->PlaySound("p.wav", false, false), 0);
  EXPECT_EQ(sound->Slot(0).CurrentFrequency(), 22050u);
}

// The pitch draws come from the rules' generator. The headless services play
// nothing but draw what the game draws, call for call: pitch-varied or not,
// a free slot, a restart of an idle copy, a copy of a playing one, evictions
// once all 40 slots are taken, and nothing at all with effects switched off.
TEST_F(SoundManagerTest, HeadlessRunsDrawForPitchVariationAsTheGameDoes) {
  struct Request {
    std::string name;
    bool pitch;
  };
  std::vector<Request> requests;
  // There are 46 requests over tone0 to tone42, and the last three reuse tone0 to tone2. Every
  // third tone is short, and every fourth request from the second on asks for no pitch. Every
  // fifth request is sent twice, so its second copy finds it playing.
  for (int i = 0; i < SoundManager::kEffectSlots + 6; ++i) {
    const std::string name = "tone" + std::to_string(i % 43) + ".wav";
    if (i < 43) WriteEffect(name, i % 3 == 0 ? kShortFrames : kLongFrames);
    requests.push_back({name, i % 4 != 1});
    if (i % 5 == 0) requests.push_back({name, true});  // again while it plays
  }
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    sound->SetEnabled(enabled);
    HeadlessWorldServices headless;
    headless.SetSoundsEnabled(enabled);
    uint32_t seed = 3;
    for (const Request& r : requests) {
      // The game and the headless services start from the same seed. The next Rand after each call
      // shows whether both drew the same number of times.
      platform::Srand(seed);
      sound->PlaySound(r.name, false, r.pitch);
      const int game = platform::Rand();
      platform::Srand(seed);
      EXPECT_EQ(headless.PlaySound(r.name, false, r.pitch), -1);
      EXPECT_EQ(platform::Rand(), game) << r.name << (r.pitch ? " pitch" : "");
      platform::Srand(seed);
      const int untouched = platform::Rand();
      // Reseeding with nothing in between gives the value a call with no draw would leave. The
      // expectation lets the game differ from it only for an enabled, pitch-varied effect with
      // pitch control built in.
      EXPECT_EQ(game != untouched, enabled && r.pitch && kEffectPitchControl) << r.name;
      seed = seed * 7 + 1;
      // Twenty frames per request let short tones end, so later requests meet idle slots as well
      // as playing ones.
      Mix(20);
    }
  }
}

// Effects are started while enabled. After SetEnabled(false), every way of starting one fails and
// leaves its slot idle or unloaded, yet stopping a running loop channel still succeeds.
TEST_F(SoundManagerTest, DisabledEffectsPlayNothingButChannelsStillStop) {
  ASSERT_TRUE(sound->PlayLoopSound("long.wav", 0, true));
  ASSERT_EQ(sound->PlaySound("short.wav", false, false), 0);
  Mix(200);
  sound->SetEnabled(false);
  EXPECT_EQ(sound->PlaySound("short.wav", false, false), -1);
  EXPECT_FALSE(sound->Slot(0).IsPlaying());
  EXPECT_FALSE(sound->PreloadSound("other.wav"));
  EXPECT_FALSE(sound->Slot(1).IsLoaded());
  EXPECT_FALSE(sound->PlaySlot(0, false, false));
  EXPECT_TRUE(sound->StopLoopSound(0));
  EXPECT_FALSE(sound->LoopChannel(0).IsPlaying());
  EXPECT_FALSE(sound->PlayLoopSound("long.wav", 0, true));
}

TEST_F(SoundManagerTest, LoopChannels) {
  ASSERT_TRUE(sound->PlayLoopSound("long.wav", 0, true));
  // Mixing 10100 frames of a 10000-frame loop wraps the cursor to frame 100, which is byte 200.
  Mix(kLongFrames + 100);  // it loops
  const uint32_t before = [&] {
    uint32_t p = 0;
    sound->LoopChannel(0).Buffer().GetCurrentPosition(&p, nullptr);
    return p;
  }();
  EXPECT_EQ(before, 200u);
  // The same name in another letter case counts as already playing, so the cursor stays where it
  // was.
  EXPECT_TRUE(sound->PlayLoopSound("LONG.wav", 0, true));  // already playing: not restarted
  uint32_t after = 0;
  sound->LoopChannel(0).Buffer().GetCurrentPosition(&after, nullptr);
  EXPECT_EQ(after, before);

  ASSERT_TRUE(sound->PlayLoopSound("short.wav", 0, true));  // another name replaces it
  EXPECT_EQ(sound->LoopChannel(0).Name(), "short.wav");
  EXPECT_FALSE(sound->PlayLoopSound("missing.wav", 1, true));
  EXPECT_FALSE(sound->LoopChannel(1).IsLoaded());
  // Channels 2 and -1 are refused; only 0 and 1 are accepted in these calls.
  EXPECT_FALSE(sound->PlayLoopSound("long.wav", 2, true));
  EXPECT_FALSE(sound->PlayLoopSound("long.wav", -1, true));
  EXPECT_FALSE(sound->StopLoopSound(2));
  EXPECT_TRUE(sound->StopLoopSound(0));
  // Loop channels hold their own buffers: none of the effect slots was loaded by them.
  for (int i = 0; i < SoundManager::kEffectSlots; ++i) EXPECT_FALSE(sound->Slot(i).IsLoaded());
}

// With the wav flag off, the last three characters become "ogg" whatever they were, and names
// under three characters pass unchanged. Under either flag, a name of 256 characters or more
// becomes empty, while 255 is still accepted.
TEST_F(SoundManagerTest, NameRule) {
  const struct {
    bool wav;
    std::string name, result;
  } cases[] = {
      {true, "Ricochet.wav", "Ricochet.wav"},  {false, "Ricochet.wav", "Ricochet.ogg"},
      {false, "ricochet.WAV", "ricochet.ogg"}, {false, "ab", "ab"},
      {false, "abc", "ogg"},                   {false, std::string(255, 'x'), std::string(252, 'x') + "ogg"},
      {false, std::string(256, 'x'), ""},      {true, std::string(256, 'x'), ""},
  };
  for (const auto& c : cases) {
    sound->SetWavFlag(c.wav);
    EXPECT_EQ(sound->ApplyNameRule(c.name), c.result) << c.name;
  }
  EXPECT_EQ(sound->PlaySound(std::string(256, 'x'), false, false), -1);
}

TEST_F(SoundManagerTest, OggRequestsOfEitherCaseShareASlot) {
  ASSERT_TRUE(sound_test::HaveTool("oggenc")) << "needs oggenc (Debian package vorbis-tools)";
  const auto wav = dir.Path() / "ricochet.source.wav";
  WriteBytes(wav, sound_test::SimpleWave(1, 22050, 16, sound_test::Tone16(2000, 1, 22050, 300)));
  ASSERT_TRUE(sound_test::EncodeOgg(wav, sound_test::SoundPath(dir, "Ricochet.ogg")));
  // With the flag off, the request for "Ricochet.wav" loads Ricochet.ogg, the file encoded above.
  sound->SetWavFlag(false);
  ASSERT_EQ(sound->PlaySound("Ricochet.wav", false, true), 0);
  EXPECT_EQ(sound->Slot(0).Name(), "Ricochet.ogg");
  // 5000 frames outlast the 2000-frame tone, so the next request reuses idle slot 0; the request
  // after it finds that slot playing and makes a copy.
  Mix(5000);
  EXPECT_EQ(sound->PlaySound("ricochet.WAV", false, true), 0);
  EXPECT_EQ(sound->PlaySound("ricochet.WAV", false, true), 1);  // still playing: a copy
}

TEST_F(SoundManagerTest, RestoreAllBringsEveryBufferBackAtItsCursor) {
  ASSERT_TRUE(sound_test::HaveTool("oggenc")) << "needs oggenc (Debian package vorbis-tools)";
  const auto wav = dir.Path() / "fx.source.wav";
  WriteBytes(wav, sound_test::SimpleWave(2, 44100, 16, sound_test::Tone16(8000, 2, 44100, 500)));
  ASSERT_TRUE(sound_test::EncodeOgg(wav, sound_test::SoundPath(dir, "fx.ogg")));

  ASSERT_EQ(sound->PlaySound("long.wav", false, false), 0);
  Mix(100);
  ASSERT_EQ(sound->PlaySound("long.wav", false, false), 1);  // a duplicate
  ASSERT_EQ(sound->PlaySound("fx.ogg", false, false), 2);
  ASSERT_EQ(sound->PlaySound("short.wav", false, false), 3);
  ASSERT_TRUE(sound->PlayLoopSound("other.wav", 1, true));
  Mix(150);  // short.wav has ended
  std::vector<std::vector<uint8_t>> contents;
  // The contents are kept to show that RestoreAll reloads the same data into the lost buffers.
  for (int i = 0; i < 3; ++i) contents.push_back(sound->Slot(i).Buffer().ReadAll());
  const std::vector<uint8_t> loopContents = sound->LoopChannel(1).Buffer().ReadAll();

  sound->SuspendAll();
  EXPECT_FALSE(sound->Slot(3).IsLoaded());  // idle: released
  // Every buffer is marked lost, so RestoreAll has to recreate each one, not just resume it.
  sound->GetDevice()->LoseAllBuffers();
  sound->RestoreAll();

  // Slot 0 played 100+150 mono frames, which is 500 bytes. Slot 1 played 150 frames, 300 bytes.
  // The stereo slot 2 played 150 frames of 4 bytes each, 600 bytes.
  const uint32_t expectedCursor[] = {500, 300, 600};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(sound->Slot(i).IsLoaded());
    EXPECT_FALSE(sound->Slot(i).IsLost());
    EXPECT_FALSE(sound->Slot(i).IsPlaying());
    EXPECT_EQ(Cursor(i), expectedCursor[i]);
    EXPECT_EQ(sound->Slot(i).Buffer().ReadAll(), contents[i]);
  }
  EXPECT_EQ(sound->LoopChannel(1).Buffer().ReadAll(), loopContents);
  EXPECT_TRUE(sound->PlayLoopSound("other.wav", 1, true));
}

TEST_F(SoundManagerTest, SuspendedEffectsRunOnUnheard) {
  ASSERT_EQ(sound->PlaySound("long.wav", false, false), 0);
  Mix(10);
  sound->SuspendAll();
  // After Mix(10) the cursor is at 20 bytes, and SuspendAll saves that position.
  EXPECT_EQ(sound->Slot(0).SavedPosition(), 20u);
  // While suspended the output is silent, yet the cursor moves on to 40: the effect keeps running
  // unheard.
  const std::vector<int16_t> quiet = sound->GetDevice()->Mix(10);
  EXPECT_EQ(quiet, std::vector<int16_t>(20, 0));
  EXPECT_EQ(Cursor(0), 40u);
  sound->RestoreAll();
  // After the restore, the ramp's non-zero data at the cursor reaches the output again.
  EXPECT_NE(sound->GetDevice()->Mix(1)[0], 0);
}

TEST_F(SoundManagerTest, Listener) {
  // This manager is never initialised, so its listener calls and plays fail.
  ScopedGlobal<SoundManager> idle;
  EXPECT_FALSE(idle->SetListenerPosition(1, 2, 3, platform::SoundListener::kImmediate));
  EXPECT_EQ(idle->PlaySound("short.wav", false, false), -1);
  ASSERT_TRUE(sound->SetListenerPosition(1.5f, 2.5f, 0.0f, platform::SoundListener::kImmediate));
  EXPECT_EQ(sound->Listener()->Position().x, 1.5f);
  EXPECT_EQ(sound->Listener()->Position().y, 2.5f);
  EXPECT_TRUE(sound->SetListenerVelocity(0, 0, 1, platform::SoundListener::kImmediate));
}

}  // namespace
