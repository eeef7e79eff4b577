#pragma once
// Sound effects synthesised from recipes in sound/effects.txt and encoded as
// Ogg Vorbis (the game asks for "name.wav" and loads "name.ogg").
#include <cstdint>
#include <vector>

#include "tools/gen_common.h"

namespace gen {

inline constexpr int kEffectRate = 22050;

// Mono 16-bit samples to an Ogg Vorbis stream; the same samples give the same bytes.
bool EncodeOggVorbis(const std::vector<int16_t>& pcm, int rate, std::vector<uint8_t>& out);

bool BuildEffects(BuildContext& ctx);

}  // namespace gen
