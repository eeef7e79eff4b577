// The menu song on the way back to the main menu, with a real player and
// stream: whatever the game played or failed to play, the menu is heard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/stream_output.h"
#include "audio/xm_player.h"
#include "audio/xm_test_writer.h"
#include "core/global.h"
#include "frontend/main_menu_screen.h"
#include "frontend/screen_steps.h"
#include "frontend/splash_screen.h"
#include "platform/sound_device.h"
#include "screen_fixture.h"

namespace {

using frontend_test::ScreenFixture;
using xmtest::C;

constexpr char kBossSong[] = "data\\sound\\endlev.xm";

std::vector<uint8_t> Song(int rows) {
  xmtest::Module m;
  m.patterns.push_back(xmtest::Empty(rows, 1));
  m.patterns[0].cells[0] = C(49, 1);
  m.instruments.push_back(xmtest::LoopedSine());
  return xmtest::Write(m);
}

class MenuMusic : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ASSERT_TRUE(device_.Open(platform::SoundBackend::kManual));
    ASSERT_TRUE(stream_->Open(&device_, 2, 44100, 16, &player_->GetMixer(), false));
    ASSERT_TRUE(player_->GetMixer().SetOutputFormat(stream_->ChunkFrames(), 2, 44100));
    WriteBytes("data/sound/menu.xm", Song(64));
  }
  void TearDown() override {
    stream_->Shutdown();
    ScreenFixture::TearDown();
  }
  ScreenContext MusicContext() {
    ScreenContext context = Context();
    context.music = &player_.Get();
    return context;
  }
  // Loud frames in a few chunks of what the mixer renders now.
  int Loudness() {
    int loud = 0;
    std::vector<int16_t> block(1102 * 2);
    for (int i = 0; i < 4; ++i) {
      if (!player_->GetMixer().Render(block, 1102)) return 0;
      for (int16_t v : block) loud += std::abs(v) > 1000;
    }
    return loud;
  }

  platform::SoundDevice device_;
  ScopedGlobal<StreamOutput> stream_;
  ScopedGlobal<XmPlayer> player_;
};

// The splash starts the menu song; the game then asks for the boss song, which
// is missing, damaged or good, and the music may have been stopped on the way
// back. The main menu plays its song in every case.
TEST_F(MenuMusic, TheMainMenuPlaysItsSongAfterWhateverTheGamePlayed) {
  const struct {
    const char* what;
    const char* bossFile;  // written as endlev.xm; null leaves it missing
    bool stopped;
  } cases[] = {
      {"boss song missing, music left on", nullptr, false},
      {"boss song missing, music stopped", nullptr, true},
      {"boss song damaged", "damaged", false},
      {"boss song good, music stopped", "good", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data/sound/endlev.xm");
    if (c.bossFile != nullptr) {
      std::vector<uint8_t> boss = Song(8);
      if (std::string(c.bossFile) == "damaged") boss[37] = 0;
      WriteBytes("data/sound/endlev.xm", boss);
    }
    ScreenContext context = MusicContext();
    SplashScreen splash;
    splash.Enter(context, ScreenId::Splash);
    ASSERT_TRUE(player_->IsPlaying());
    ASSERT_GT(Loudness(), 1000);

    // As a trigger that starts the boss fight asks for it.
    EXPECT_EQ(player_->PlayFile(kBossSong), std::string(c.bossFile ? c.bossFile : "") == "good");
    player_->SetLoopCount(-1);
    if (c.stopped) StopMusic(context);

    MainMenuScreen menu;
    menu.Enter(context, ScreenId::MainMenu);
    EXPECT_TRUE(player_->IsPlaying());
    EXPECT_EQ(player_->FileName(), kMenuSong);
    EXPECT_GT(player_->Module().header.songLength, 0);
    EXPECT_TRUE(stream_->IsPlaying());
    EXPECT_GT(Loudness(), 1000);
    menu.Leave(context, ScreenId::Splash);
    splash.Leave(context, ScreenId::MainMenu);
  }
}

// The menu song that plays goes on without a break when the main menu is
// entered again; one that was stopped starts again from its beginning.
TEST_F(MenuMusic, TheMenuSongGoesOnOrStartsAgain) {
  ScreenContext context = MusicContext();
  PlayForever(context, kMenuSong);
  for (int i = 0; i < 30; ++i) Loudness();
  const int row = player_->Row();
  ASSERT_GT(row, 0);
  MainMenuScreen menu;
  menu.Enter(context, ScreenId::MainMenu);
  EXPECT_EQ(player_->Row(), row) << "not restarted";
  menu.Leave(context, ScreenId::Splash);

  StopMusic(context);
  menu.Enter(context, ScreenId::MainMenu);
  EXPECT_TRUE(player_->IsPlaying());
  Loudness();
  EXPECT_LT(player_->Row(), row) << "from the song's start";
}

}  // namespace
