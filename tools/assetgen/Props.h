#pragma once
#include <cairo.h>

// Characters and props drawn in more than one picture or animation: the helper duck and the
// score jar.
namespace ag {

struct DuckPose {
    double wing = 0;   // -1 wing raised high .. 1 wing pressed down
    double beak = 0;   // 0 closed .. 1 wide open (a quack)
    double blink = 0;  // 0 open eye .. 1 closed
    double tilt = 0;   // head tilt in radians
    double bob = 0;    // vertical body offset in units of the box
    bool feet = true;  // standing (feet shown) or flying
};

// The duck facing right inside a `size` x `size` box whose top-left is (x, y).
void drawDuck(cairo_t* cr, double x, double y, double size, const DuckPose& pose);

// The glass jar with its lid, `level` 0..1 filled with dice shards, inside a w x h box at (x, y);
// `shine` 0..1 lights it up (the celebration).
void drawJar(cairo_t* cr, double x, double y, double w, double h, double level, double shine);

}  // namespace ag
