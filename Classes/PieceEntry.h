#pragma once

// How a dealt item piece comes into the tray: the bar's items slide in from the right, level with
// their button; the duck's gifts fall in from above. Dice are dealt in place either way.
enum class PieceEntry { SlideIn, FallIn };
