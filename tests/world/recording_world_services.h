/*
 * Extends the headless services so a test can both steer and inspect the world. The sound, music,
 * fade, shake and screen calls each push one text line, the call's name and its arguments, onto
 * the public calls vector. AddPicture logs as well and then still hands over to the headless base.
 * Input and the clock come from public fields the test fills beforehand, and a shake given to
 * SetShake is kept for GetShake.
 */
#pragma once
// World services for tests: pictures decode as on the headless path, every
// other call is written to a log, and the held actions and the clock are set
// by the test.
#include <array>
#include <string>
#include <vector>

#include "world/headless_world_services.h"

namespace world_test {

class RecordingWorldServices final : public HeadlessWorldServices {
 public:
  // Size of held and pressed; action numbers outside 0 to 7 read as neither held nor pressed.
  static constexpr int32_t kActions = 8;

  // In call order; a flag that is off adds nothing, so PlaySound with loop set and pitch off gives
  // "PlaySound boom.wav loop".
  std::vector<std::string> calls;
  bool hasSounds = true;
  std::array<bool, kActions> held{};
  std::array<bool, kActions> pressed{};
  uint64_t nowMs = 0;
  ShakeData shake;
  // Stays false until SetShake runs; only then does GetShake report the stored shake.
  bool hasShake = false;

  int32_t AddPicture(std::string_view name, std::string_view file, bool keepPixels) override {
    Log("AddPicture " + std::string(name) + " " + std::string(file) + (keepPixels ? " keep" : ""));
    return HeadlessWorldServices::AddPicture(name, file, keepPixels);
  }
  bool HasSounds() override { return hasSounds; }
  bool PreloadSound(std::string_view name) override { return Log("PreloadSound " + std::string(name)); }
  int32_t PlaySound(std::string_view name, bool loop, bool pitchVary) override {
    Log("PlaySound " + std::string(name) + (loop ? " loop" : "") + (pitchVary ? " pitch" : ""));
    return 0;
  }
  bool PlayLoopSound(std::string_view name, int32_t channel, bool loop) override {
    return Log("PlayLoopSound " + std::string(name) + " " + std::to_string(channel) + (loop ? " loop" : ""));
  }
  bool StopLoopSound(int32_t channel) override { return Log("StopLoopSound " + std::to_string(channel)); }
  bool PlayMusic(std::string_view file) override { return Log("PlayMusic " + std::string(file)); }
  void SetMusicLoopCount(int32_t count) override { Log("SetMusicLoopCount " + std::to_string(count)); }
  void StopMusic() override { Log("StopMusic"); }
  // Kept, not logged: the player's every move sets it.
  void SetListenerPosition(float x, float y, float z) override { listener = {x, y, z}; }
  // Reads (-1, -1, -1) until SetListenerPosition is first called.
  std::array<float, 3> listener{-1.0f, -1.0f, -1.0f};
  bool StartFade(int32_t durationMs, int32_t kind) override {
    return Log("StartFade " + std::to_string(durationMs) + " " + std::to_string(kind));
  }
  void StartShake(int32_t amplitude, int32_t time, int32_t speed) override {
    Log("StartShake " + std::to_string(amplitude) + " " + std::to_string(time) + " " + std::to_string(speed));
  }
  bool GetShake(ShakeData& out) override {
    // With no shake stored, out is left as the caller passed it.
    if (hasShake) out = shake;
    return hasShake;
  }
  void SetShake(const ShakeData& in) override {
    shake = in;
    hasShake = true;
    Log("SetShake " + std::to_string(in.time) + " " + std::to_string(in.originalOffset));
  }
  void SetScreen(ScreenId id) override { Log("SetScreen " + std::to_string(ToInt(id))); }
  // The range check comes first, so a negative or too-large action never indexes the array.
  bool ActionHeld(int32_t action) override { return action >= 0 && action < kActions && held[action]; }
  bool ActionPressed(int32_t action) override { return action >= 0 && action < kActions && pressed[action]; }
  uint64_t NowMs() override { return nowMs; }

  bool Logged(const std::string& call) const {
    for (const std::string& c : calls) {
      if (c == call) return true;
    }
    return false;
  }

 private:
  // Returns true so the bool overrides can return its result directly.
  bool Log(std::string call) {
    calls.push_back(std::move(call));
    return true;
  }
};

}  // namespace world_test
