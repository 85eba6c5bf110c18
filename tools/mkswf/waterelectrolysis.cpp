// Electrolysis of water: on the left the apparatus, gas collecting in two tubes
// 2 : 1; on the right the molecules, which split into atoms that join again as H₂
// and O₂. The movie stays on its last frame.
#include <vector>

#include "scene.h"

using namespace scene;
using namespace swf;
using lettering::Align;

namespace {

constexpr double kLength = 16;
constexpr double kPowerOn = 1.0;
constexpr double kGasFrom = 2.0, kGasTo = 13.0; // the levels sink between these times

// The tubes stand upside down in the trough, over the electrodes.
constexpr double kTubeRadius = 17; // inside
constexpr double kDomeTop = 78;    // the inside top of the rounded end
constexpr double kTubeEnd = 318;   // the open end, under water
constexpr double kTroughWater = 240;
constexpr double kElectrodeTop = 288;

struct Tube
{
    double x;
    double finalHeight; // of the gas column at the end, from the top
    double bubblesPerSecond;
    int depth; // the tube's mask; its contents lie just above it
};

// Hydrogen at the negative electrode, twice the volume of oxygen at the positive one.
const Tube kTubes[] = {{105, 122, 6, 20}, {195, 0, 3, 60}};
constexpr int kBubbleSlots = 30;

// The area of gas (in px², as the picture shows volume) when it reaches `h` below the top.
double gasArea(double h)
{
    const double r = kTubeRadius;
    if (h <= r)
        return r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(std::max(0.0, 2 * r * h - h * h));
    return std::numbers::pi * r * r / 2 + 2 * r * (h - r);
}

// The gas height that holds `area`.
double gasHeight(double area)
{
    double low = 0, high = kTubeEnd - kDomeTop;
    for (int i = 0; i < 40; ++i)
        ((gasArea((low + high) / 2) < area) ? low : high) = (low + high) / 2;
    return (low + high) / 2;
}

// The molecules in the magnifier: atom by atom, where they stand before and after.
struct Atom
{
    bool oxygen;
    QPointF water;   // in the water molecule
    QPointF product; // in H₂ or O₂
};

QPointF bondEnd(QPointF oxygen, double degrees, double length = 24)
{
    return oxygen + QPointF(std::cos(radians(degrees)), std::sin(radians(degrees))) * length;
}

std::vector<Atom> atoms()
{
    // Water bends at 104.5°; the two molecules lie head to tail.
    const QPointF o0(-40, -26), o1(40, 30);
    return {
        {false, bondEnd(o0, 70 + 52.25), {-54, -52}}, {false, bondEnd(o0, 70 - 52.25), {-54, 50}},
        {false, bondEnd(o1, -110 + 52.25), {-36, -52}}, {false, bondEnd(o1, -110 - 52.25), {-36, 50}},
        {true, o0, {50, -13}}, {true, o1, {50, 13}},
    };
}

}

QByteArray waterElectrolysisMovie()
{
    Movie movie(kWidth, kHeight, kFps, rgb(0xf4f8fb));

    Shape room;
    room.use(room.linear({0, 0}, {0, kHeight}, {{0, rgb(0xe6f0f8)}, {1, rgb(0xffffff)}})).rect({0, 0, kWidth, kHeight});
    const int background = movie.define(room);
    const int title = text(movie, "电解水的微观过程", 22, rgb(0x1d3557), Align::Left, true);

    // ---- the apparatus ----
    Shape trough;
    trough.use(trough.linear({0, kTroughWater}, {0, 350}, {{0, rgb(0xbfe3f5, 0.8)}, {1, rgb(0x86c2e4, 0.85)}}))
        .rect({40, kTroughWater, 220, 108});
    trough.use(0, trough.pen(1.2, rgb(0x6aa6c8))).moveTo({40, kTroughWater}).lineTo({260, kTroughWater});
    const int troughWater = movie.define(trough);

    Shape glassTrough;
    glassTrough.use(0, glassTrough.pen(2.5, rgb(0x7f9fb5)))
        .polygon({{36, 222}, {36, 352}, {264, 352}, {264, 222}}, false);
    const int troughGlass = movie.define(glassTrough);

    Shape inside; // the inside of a tube, as the mask of what it holds
    inside.use(inside.solid(rgb(0xffffff)))
        .moveTo({-kTubeRadius, kTubeEnd})
        .lineTo({-kTubeRadius, kDomeTop + kTubeRadius})
        .arcTo({0, kDomeTop + kTubeRadius}, kTubeRadius, 180, 360)
        .lineTo({kTubeRadius, kTubeEnd})
        .lineTo({-kTubeRadius, kTubeEnd});
    const int tubeInside = movie.define(inside);

    Shape gas;
    gas.use(gas.solid(rgb(0xfbfdff))).rect({-20, 60, 40, 270});
    const int gasFill = movie.define(gas);

    Shape column; // the water in a tube, its surface at the origin
    column.use(column.solid(rgb(0xa9d7ef, 0.92))).rect({-20, 0, 40, 280});
    column.use(0, column.pen(1.4, rgb(0x5d9cc4))).moveTo({-20, 0}).lineTo({20, 0});
    const int tubeWater = movie.define(column);

    Shape bubbleShape;
    bubbleShape.use(bubbleShape.radial({-0.8, -0.8}, 3.2, {{0, rgb(0xffffff)}, {1, rgb(0xd8eefa, 0.6)}}),
                    bubbleShape.pen(0.7, rgb(0x4f8fb8, 0.9)))
        .circle({0, 0}, 2.5);
    const int bubble = movie.define(bubbleShape);

    Shape rods;
    for (const Tube &tube : kTubes) {
        rods.use(rods.linear({tube.x - 3, 0}, {tube.x + 3, 0},
                             {{0, rgb(0x4a4f55)}, {0.45, rgb(0xb8bec4)}, {1, rgb(0x3c4046)}}))
            .roundedRect({tube.x - 3, kElectrodeTop, 6, 352 - kElectrodeTop + 1}, 2);
    }
    const int electrodes = movie.define(rods);

    Shape glass;
    const int wall = glass.pen(3, rgb(0x86a7bd, 0.95));
    const int shine = glass.pen(1.6, rgb(0xffffff, 0.8));
    const int tick = glass.pen(1, rgb(0x5f7f96));
    for (const Tube &tube : kTubes) {
        const double r = kTubeRadius + 1.5, x = tube.x, top = kDomeTop + kTubeRadius;
        glass.use(0, wall).moveTo({x - r, kTubeEnd}).lineTo({x - r, top}).arcTo({x, top}, r, 180, 360).lineTo(
            {x + r, kTubeEnd});
        glass.use(0, shine).moveTo({x - 11, top + 6}).lineTo({x - 11, kTubeEnd - 20});
        for (int k = 0; top + 12 + 16 * k < kTubeEnd - 30; ++k) {
            const double y = top + 12 + 16 * k;
            glass.use(0, tick).moveTo({x + (k % 2 ? 11 : 7), y}).lineTo({x + 16, y});
        }
    }
    const int tubes = movie.define(glass);

    const auto wires = [&](Rgba color) {
        Shape w;
        w.use(0, w.pen(2.2, color));
        w.polygon({{105, 352}, {105, 368}, {125, 368}}, false);
        w.polygon({{195, 352}, {195, 368}, {175, 368}}, false);
        return movie.define(w);
    };
    const int coldWires = wires(rgb(0x59626b));
    const int liveWires = wires(rgb(0xe07b1a));

    Shape source;
    source.use(source.linear({0, 356}, {0, 382}, {{0, rgb(0x4b5d70)}, {1, rgb(0x2f3c4a)}})).roundedRect({125, 356, 50, 26}, 4);
    lettering::write(source, "电源", {150, 374}, 11, source.solid(rgb(0xffffff)));
    lettering::write(source, "−", {118, 363}, 14, source.solid(rgb(0x1f5fbf)), Align::Centre, true);
    lettering::write(source, "+", {182, 363}, 14, source.solid(rgb(0xc62828)), Align::Centre, true);
    lettering::write(source, "负极", {105, 392}, 12, source.solid(rgb(0x1f5fbf)));
    lettering::write(source, "正极", {195, 392}, 12, source.solid(rgb(0xc62828)));
    const int powerSource = movie.define(source);
    Shape lampShape;
    lampShape.use(lampShape.radial({0, 0}, 6, {{0, rgb(0xd9ffd0)}, {0.5, rgb(0x3cd070)}, {1, rgb(0x3cd070, 0)}}))
        .circle({0, 0}, 6);
    const int lamp = movie.define(lampShape);

    const int hydrogenLabel = text(movie, "H_2（氢气）", 14, rgb(0x1f5fbf), Align::Centre, true);
    const int oxygenLabel = text(movie, "O_2（氧气）", 14, rgb(0xc62828), Align::Centre, true);

    // ---- the magnifier ----
    const QPointF lens(415, 186);
    constexpr double lensRadius = 104;
    Shape lensShape;
    lensShape.use(lensShape.radial(lens + QPointF(-20, -30), 140, {{0, rgb(0xf2faff)}, {1, rgb(0xc9e5f6)}}),
                  lensShape.pen(3, rgb(0x5c88a8)))
        .circle(lens, lensRadius);
    lettering::write(lensShape, "微观示意", {lens.x(), 72}, 13, lensShape.solid(rgb(0x5c88a8)));
    const int lensView = movie.define(lensShape);

    const auto atomShape = [&](double r, Rgba light, Rgba mid, Rgba dark) {
        Shape a;
        a.use(a.radial({-r * 0.35, -r * 0.4}, r * 1.45, {{0, light}, {0.45, mid}, {1, dark}}),
              a.pen(0.8, rgb(dark.r << 16 | dark.g << 8 | dark.b, 0.8)))
            .circle({0, 0}, r);
        return movie.define(a);
    };
    const int oxygenAtom = atomShape(17, rgb(0xffb0a8), rgb(0xe53935), rgb(0x8e1a14));
    const int hydrogenAtom = atomShape(11, rgb(0xffffff), rgb(0xe3e7ee), rgb(0x8f99a6));

    struct Stage
    {
        int formula, words;
    };
    const Stage stages[] = {
        {text(movie, "2H_2O", 18, rgb(0x1d3557), Align::Centre, true),
         text(movie, "两个水分子", 13, rgb(0x37506b))},
        {text(movie, "4H  +  2O", 18, rgb(0x1d3557), Align::Centre, true),
         text(movie, "水分子分成氢原子和氧原子", 13, rgb(0x37506b))},
        {text(movie, "2H_2  +  O_2", 18, rgb(0x1d3557), Align::Centre, true),
         text(movie, "原子重新组合成氢分子和氧分子", 13, rgb(0x37506b))},
    };
    const int reaction = equation(movie, "2H_2O", "通电", "2H_2↑ + O_2↑", 18, rgb(0x1d3557));
    const int ratio = text(movie, "氢气与氧气的体积比约为 2∶1", 15, rgb(0xb23c17), Align::Centre, true);

    const std::vector<Atom> model = atoms();
    constexpr double kCycle = 4.6;
    const double cycles[] = {1.0, 1.0 + kCycle, 1.0 + 2 * kCycle};
    const double lastCycle = cycles[2];

    const double oxygenArea = gasArea(kTubes[0].finalHeight) / 2;
    for (int f = 0; f < int(kLength * kFps); ++f) {
        const double t = double(f) / kFps;
        const double start = phase(t, 0, 0.6);
        Frame frame;
        frame[1] = put(background);
        frame[2] = put(title, 22, 40, start);
        frame[10] = put(troughWater, 0, 0, start);

        const double made = phase(t, kGasFrom, kGasTo);
        for (const Tube &tube : kTubes) {
            const double area = tube.finalHeight > 0 ? gasArea(tube.finalHeight) : oxygenArea;
            const double level = kDomeTop + gasHeight(area * made);
            frame[tube.depth] = {tubeInside, Matrix::at(tube.x, 0), {}, tube.depth + 39};
            frame[tube.depth + 1] = put(gasFill, tube.x, 0, start);
            frame[tube.depth + 2] = put(tubeWater, tube.x, level, start);

            // Bubbles leave the electrode and burst at the surface.
            const double every = 1 / tube.bubblesPerSecond;
            for (int i = 0; kPowerOn + 0.5 + i * every < kGasTo; ++i) {
                const int salt = int(tube.x);
                const double born = kPowerOn + 0.5 + (i + 0.8 * noise(i, salt)) * every;
                const double speed = 55 + 25 * noise(i, salt + 1);
                const double y = kElectrodeTop + 24 * noise(i, salt + 2) - speed * (t - born);
                if (t < born || y < level + 3)
                    continue;
                const double side = noise(i, salt + 3) < 0.5 ? -1 : 1;
                const double x = tube.x + side * (4 + 4 * noise(i, salt + 4)) + 1.5 * std::sin((t - born) * 9 + i);
                const double size = 0.7 + 0.6 * noise(i, salt + 5);
                frame[tube.depth + 5 + i % kBubbleSlots] = put(bubble, x, y, phase(y, level + 3, level + 8), size);
            }
        }
        frame[100] = put(electrodes, 0, 0, start);
        frame[101] = put(tubes, 0, 0, start);
        frame[102] = put(troughGlass, 0, 0, start);
        frame[103] = put(coldWires, 0, 0, start);
        frame[104] = put(liveWires, 0, 0, phase(t, kPowerOn, kPowerOn + 0.4));
        frame[105] = put(powerSource, 0, 0, start);
        frame[106] = put(lamp, 150, 361, phase(t, kPowerOn, kPowerOn + 0.2));
        frame[107] = put(hydrogenLabel, kTubes[0].x, 68, phase(t, 3.5, 4.2));
        frame[108] = put(oxygenLabel, kTubes[1].x, 68, phase(t, 4.5, 5.2));

        // ---- the molecules ----
        frame[120] = put(lensView, 0, 0, start);
        double since = 0;
        for (const double c : cycles)
            since = t >= c ? t - c : since;
        if (t >= cycles[0]) {
            const bool last = t >= lastCycle;
            const double appear = ease(phase(since, 0, 0.5));
            const double shake = std::sin(since * 40) * 1.6 * phase(since, 0.5, 1.4) * (1 - phase(since, 1.4, 1.5));
            const double apart = ease(phase(since, 1.4, 2.3));
            const double join = ease(phase(since, 2.3, 3.3));
            const double leave = last ? 0 : phase(since, 4.0, 4.6);
            int depth = 130;
            for (const Atom &atom : model) {
                // Apart, each atom stands alone, pushed away from the middle of its molecule.
                const QPointF middle = atom.oxygen ? atom.water : model[atom.water.x() < 0 ? 4 : 5].water;
                const QPointF away = atom.oxygen ? atom.water * 0.35 : (atom.water - middle) * 0.9;
                QPointF p = atom.water + away * apart;
                p = p + (atom.product - p) * join;
                if (!atom.oxygen)
                    p += QPointF(shake, -shake);
                p += QPointF(0, -14 * leave); // the gases rise away
                const double opacity = appear * (1 - leave);
                frame[atom.oxygen ? depth + 10 : depth] =
                    put(atom.oxygen ? oxygenAtom : hydrogenAtom, lens.x() + p.x(), lens.y() + p.y(), opacity,
                        0.8 + 0.2 * appear);
                ++depth;
            }
            const double words[] = {shown(since, 0, 1.6, 0.3), shown(since, 1.5, 2.6, 0.3),
                                    last ? phase(since, 2.5, 2.8) : shown(since, 2.5, kCycle, 0.3)};
            for (int s = 0; s < 3; ++s) {
                if (words[s] > 0) {
                    frame[150 + s] = put(stages[s].formula, lens.x(), 316, words[s]);
                    frame[155 + s] = put(stages[s].words, lens.x(), 337, words[s]);
                }
            }
        }
        frame[160] = put(reaction, lens.x(), 366, phase(t, 4.0, 4.8));
        frame[161] = put(ratio, lens.x(), 391, phase(t, kGasTo + 0.3, kGasTo + 1));
        movie.add(frame);
    }
    return movie.finish(true);
}
