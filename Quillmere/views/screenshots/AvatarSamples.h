#pragma once

namespace quillmere {

// Puts two sample sender pictures into the picture cache before the screens
// draw: a photo for "Mira Olsen" <mira@sample.test> and a transparent logo
// for noreply@ember.test, both normalised as looked-up pictures are. Turns
// network look-ups off in the harness's private settings, so every other
// sender shows initials.
void seedAvatarSamples();

}  // namespace quillmere
