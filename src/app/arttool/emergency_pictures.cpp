/*
 * Draws the rental emergencies as scenes in a 256-unit square, each starting with a coloured badge
 * that the other shapes then cover. paintEmergency scales the square to the canvas and picks the
 * scene by name. Depth comes only from the order of painting, so moving a call changes what hides
 * what. The scenes rely on the shared fill and stroke helpers to empty the path between shapes.
 */
#include "emergency_pictures.hpp"

#include "drawing_kit.hpp"

#include <cmath>

namespace art {
namespace {

using namespace kit;

// Five jets fan out from (x, y), to the right for dir 1 and to the left for -1. Their angles start
// 0.3 radians off straight up and grow by 0.22 each. The fixed amounts added to y bend the jets
// over, so they end about 21 to 32 units below their start.
void spray(cairo_t* cr, double x, double y, double dir) {
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + dir * (0.3 + i * 0.22);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + std::cos(a) * 30, y + std::sin(a) * 30, x + std::cos(a) * 60, y + std::sin(a) * 40 + 10,
                       x + std::cos(a) * 70, y + std::sin(a) * 20 + 40);
    }
    stroke(cr, hex(0x4FC3F7), 6);
}

void brokenPipe(cairo_t* cr) {
    roundBadge(cr, hex(0x90E0EF));
    pipe(cr, 30, 226, 132, 40);
    // The crack runs from y 112 to 152, the full thickness of the pipe body, and the two sprays
    // leave from its upper end.
    polygon(cr, {122, 112, 134, 126, 120, 136, 136, 152});
    outline(cr, kInk, 5);
    spray(cr, 128, 114, 1);
    spray(cr, 128, 114, -1);
    drop(cr, 86, 190, 14);
    drop(cr, 170, 196, 12);
    puddle(cr, 128, 214, 70, 12);
}

void waterHeater(cairo_t* cr) {
    roundBadge(cr, hex(0xFFADAD));
    roundedRect(cr, 78, 44, 100, 170, 30);
    fillVertical(cr, hex(0xF8F9FA), hex(0xADB5BD), 44, 214);
    outline(cr, kInk, 5);
    gloss(cr, 78, 44, 100, 170, 30, 0.4);
    roundedRect(cr, 102, 150, 52, 34, 6);
    fillLine(cr, hex(0x495057), kInk, 4);
    circle(cr, 128, 167, 9);
    fill(cr, hex(0xFF6B35));
    // Three wisps of steam at x 104, 128 and 152 rise from just above the tank. They share one
    // path and one stroke.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 104 + i * 24, 38);
        cairo_curve_to(cr, 96 + i * 24, 28, 112 + i * 24, 20, 104 + i * 24, 8);
    }
    stroke(cr, hex(0xFFFFFF, 0.9), 6);
    warningMark(cr, 128, 100, 28);
}

void waterLeak(cairo_t* cr) {
    roundBadge(cr, hex(0xA0C4FF));
    // Ceiling stain dripping into a bucket.
    cairo_rectangle(cr, 20, 30, 216, 36);
    fillLine(cr, hex(0xF1EDE4), kInk, 5);
    ellipse(cr, 128, 62, 48, 10);
    fill(cr, hex(0xA98467, 0.7));
    drop(cr, 128, 100, 14);
    drop(cr, 128, 140, 10);
    polygon(cr, {84, 170, 172, 170, 162, 224, 94, 224});
    fillVertical(cr, hex(0xFFB703), hex(0xFB8500), 170, 224);
    outline(cr, kInk, 5);
    // The water surface is 44 wide to each side, matching the bucket's top edge from 84 to 172,
    // and covers that edge to make the opening look round.
    ellipse(cr, 128, 170, 44, 9);
    fillLine(cr, hex(0x4FC3F7), kInk, 4);
    // Angles between pi and 2 pi lie above the centre, so this is the handle arching over the
    // bucket. The path is empty here, so no line joins the arc to an earlier shape.
    cairo_arc(cr, 128, 176, 52, M_PI * 1.05, M_PI * 1.95);
    stroke(cr, kInk, 4);
}

void appliances(cairo_t* cr) {
    roundBadge(cr, hex(0xCDB4DB));
    roundedRect(cr, 58, 38, 140, 176, 16);
    fillVertical(cr, hex(0xFFFFFF), hex(0xCED4DA), 38, 214);
    outline(cr, kInk, 5);
    cairo_move_to(cr, 58, 76);
    cairo_line_to(cr, 198, 76);
    stroke(cr, kInk, 4);
    for (int i = 0; i < 2; ++i) {
        circle(cr, 82 + i * 24, 57, 8);
        fillLine(cr, hex(0xADB5BD), kInk, 3);
    }
    // The door ring and the glass share a centre; the gradient runs from 108 to 180, exactly the
    // height of the glass.
    circle(cr, 128, 144, 50);
    fillLine(cr, hex(0x6C757D), kInk, 5);
    circle(cr, 128, 144, 36);
    fillVertical(cr, hex(0x90E0EF), hex(0x0077B6), 108, 180);
    outline(cr, kInk, 3);
    // Comes last so that it sits on top of the machine's corner.
    crossMark(cr, 184, 62, 28);
}

void underSink(cairo_t* cr) {
    roundBadge(cr, hex(0xB5E48C));
    roundedRect(cr, 40, 70, 176, 16, 6);
    fillLine(cr, hex(0xE9ECEF), kInk, 4);
    cairo_rectangle(cr, 50, 86, 156, 112);
    fillLine(cr, hex(0xDDB892), kInk, 5);
    // The dark inside is inset by 12 at the sides and 10 at top and bottom, leaving the cabinet
    // frame visible around it.
    cairo_rectangle(cr, 62, 96, 132, 92);
    fill(cr, hex(0x3D2C23));
    // The trap under the basin, leaking.
    cairo_move_to(cr, 128, 96);
    cairo_line_to(cr, 128, 130);
    // The curve dips to y 145, and half the stroke adds 6, so the pipe ends at 151. The first drop
    // has its tip at 162 - 11 = 151 and hangs right from the bend.
    cairo_curve_to(cr, 128, 150, 160, 150, 160, 130);
    cairo_line_to(cr, 160, 112);
    cairo_line_to(cr, 194, 112);
    stroke(cr, hex(0xADB5BD), 12);
    drop(cr, 140, 162, 11);
    drop(cr, 112, 172, 8);
    // Cabinet doors swung open.
    polygon(cr, {50, 86, 30, 96, 30, 190, 50, 198});
    fillLine(cr, hex(0xC89F7A), kInk, 4);
    polygon(cr, {206, 86, 226, 96, 226, 190, 206, 198});
    fillLine(cr, hex(0xC89F7A), kInk, 4);
    puddle(cr, 128, 214, 80, 12);
    // Faucet on top.
    cairo_move_to(cr, 128, 70);
    cairo_line_to(cr, 128, 40);
    cairo_line_to(cr, 150, 40);
    cairo_line_to(cr, 150, 52);
    stroke(cr, hex(0x868E96), 10);
}

void waterDrip(cairo_t* cr) {
    roundBadge(cr, hex(0x8ECAE6));
    roundedRect(cr, 40, 58, 36, 54, 8);
    fillLine(cr, hex(0xCED4DA), kInk, 5);
    // The spout is stroked twice along the same path: 28 wide in ink, then 20 wide in metal, which
    // leaves a 4-unit outline on both sides. stroke clears the path, so it is built again, and
    // both copies must be kept the same.
    cairo_move_to(cr, 76, 74);
    cairo_line_to(cr, 150, 74);
    cairo_curve_to(cr, 180, 74, 186, 90, 186, 112);
    stroke(cr, kInk, 28);
    cairo_move_to(cr, 76, 74);
    cairo_line_to(cr, 150, 74);
    cairo_curve_to(cr, 180, 74, 186, 90, 186, 112);
    stroke(cr, hex(0xDEE2E6), 20);
    // The nozzle covers the open end of the spout at (186, 112), and the drops fall in line below
    // it.
    roundedRect(cr, 174, 108, 24, 14, 3);
    fillLine(cr, hex(0xADB5BD), kInk, 4);
    roundedRect(cr, 100, 40, 40, 14, 6);
    fillLine(cr, hex(0xEF476F), kInk, 4);
    cairo_rectangle(cr, 114, 52, 12, 14);
    fillLine(cr, hex(0xADB5BD), kInk, 3);
    drop(cr, 186, 150, 16);
    drop(cr, 186, 196, 10);
    puddle(cr, 186, 222, 34, 7);
}

void garbageDisposal(cairo_t* cr) {
    roundBadge(cr, hex(0xFFD6A5));
    ellipse(cr, 128, 70, 90, 26);
    fillLine(cr, hex(0xDEE2E6), kInk, 5);
    ellipse(cr, 128, 70, 28, 9);
    fill(cr, hex(0x343A40));
    roundedRect(cr, 92, 92, 72, 90, 14);
    fillVertical(cr, hex(0xADB5BD), hex(0x6C757D), 92, 182);
    outline(cr, kInk, 5);
    cairo_move_to(cr, 128, 78);
    cairo_line_to(cr, 128, 92);
    stroke(cr, hex(0x868E96), 16);
    // A cog with a broken tooth.
    cairo_save(cr);
    cairo_translate(cr, 128, 138);
    for (int i = 0; i < 8; ++i) {
        // Leaves out the tooth at 90 degrees, which points right, where the red crack is drawn.
        if (i == 2) continue;
        cairo_save(cr);
        cairo_rotate(cr, i * M_PI / 4);
        // Cairo fixes points in place as they are added, so the tooth keeps its rotation after the
        // restore. It reaches from 18 to 30 units out and overlaps the 21-unit body, so no gap
        // shows between them.
        cairo_rectangle(cr, -6, -30, 12, 12);
        cairo_restore(cr);
    }
    circle(cr, 0, 0, 21);
    fillLine(cr, hex(0xFFB703), kInk, 3);
    circle(cr, 0, 0, 7);
    fill(cr, kInk);
    // Back to the badge's coordinates; the crack and the cross mark are not relative to the cog.
    cairo_restore(cr);
    cairo_move_to(cr, 156, 104);
    cairo_line_to(cr, 146, 120);
    cairo_line_to(cr, 158, 126);
    cairo_line_to(cr, 148, 146);
    stroke(cr, hex(0xE63946), 5);
    crossMark(cr, 192, 190, 26);
}

void cloggedToilet(cairo_t* cr) {
    roundBadge(cr, hex(0xBDE0FE));
    roundedRect(cr, 150, 60, 56, 84, 10);
    fillLine(cr, hex(0xF8F9FA), kInk, 5);
    cairo_move_to(cr, 48, 140);
    cairo_line_to(cr, 206, 140);
    cairo_curve_to(cr, 206, 180, 170, 196, 150, 198);
    cairo_line_to(cr, 156, 226);
    cairo_line_to(cr, 98, 226);
    cairo_line_to(cr, 104, 198);
    cairo_curve_to(cr, 70, 192, 48, 172, 48, 140);
    cairo_close_path(cr);
    fillVertical(cr, hex(0xFFFFFF), hex(0xDEE2E6), 140, 226);
    outline(cr, kInk, 5);
    ellipse(cr, 126, 140, 80, 16);
    fillLine(cr, hex(0xE9ECEF), kInk, 5);
    // The murky water lies inside the rim ellipse and must follow it.
    ellipse(cr, 122, 141, 56, 9);
    fill(cr, hex(0x8D7B68));
    // The plunger.
    cairo_move_to(cr, 96, 134);
    cairo_line_to(cr, 70, 44);
    stroke(cr, hex(0xB08968), 10);
    // The cup is painted after the handle and hides its lower end at y 134.
    cairo_move_to(cr, 76, 140);
    cairo_curve_to(cr, 76, 116, 116, 116, 116, 140);
    cairo_close_path(cr);
    fillLine(cr, hex(0xE63946), kInk, 4);
    drop(cr, 60, 190, 10, hex(0x8D7B68));
}

}  // namespace

// Built once on the first call; the reference stays valid for the rest of the program. The names
// are both the key suffix and what paintEmergency compares against.
const std::vector<std::string>& emergencyNames() {
    static const std::vector<std::string> names = {
        "broken_water_pipe", "broken_water_heater", "water_leak", "applicants_not_working",
        "water_leak_under_sink", "water_drip", "broken_garbage_disposal", "clogged_toilet"};
    return names;
}

std::string emergencyKey(const std::string& name) { return "emergency_" + name; }

// Any name without a branch is drawn as the clogged toilet, so a name added to the list above
// needs its own branch here. The saved state keeps the scaling from leaking to the caller.
void paintEmergency(Canvas& canvas, const std::string& name) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_scale(cr, canvas.width() / 256.0, canvas.height() / 256.0);
    if (name == "broken_water_pipe") brokenPipe(cr);
    else if (name == "broken_water_heater") waterHeater(cr);
    else if (name == "water_leak") waterLeak(cr);
    else if (name == "applicants_not_working") appliances(cr);
    else if (name == "water_leak_under_sink") underSink(cr);
    else if (name == "water_drip") waterDrip(cr);
    else if (name == "broken_garbage_disposal") garbageDisposal(cr);
    else cloggedToilet(cr);
    cairo_restore(cr);
}

}  // namespace art
