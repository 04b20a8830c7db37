#pragma once
// Stretchable interface pieces drawn for sliced images: panels, buttons, the pop-up window,
// the gauge and the offer timer. Everything that is not a corner stays the same along the
// edge it belongs to, so a piece stretches cleanly once its slice border is set.

#include "canvas.hpp"

#include <string>
#include <vector>

namespace art {

struct PieceJob {
    std::string key;
    int width = 0, height = 0;
    int sliceBorder = 0;  // the Image slice border the piece is drawn for
    void (*paint)(Canvas&) = nullptr;
};

std::vector<PieceJob> slicedPieces();

void paintRoundedPanel(Canvas& canvas);
void paintPopupWindow(Canvas& canvas);
void paintGaugeBackground(Canvas& canvas);
void paintGaugeFill(Canvas& canvas);
void paintTimerBackground(Canvas& canvas, bool red);
// A raised button face in one of the shared colours.
void paintButton(Canvas& canvas, Rgb colour);

}  // namespace art
