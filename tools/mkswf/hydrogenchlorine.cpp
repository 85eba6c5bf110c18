// Hydrogen burning in chlorine: the jet burns in air with a pale blue flame, is lowered
// into a jar of chlorine and burns on with a pale white flame; the yellow-green fades
// and a white mist rises from the mouth. The movie stays on its last frame.
#include "scene.h"

using namespace scene;
using namespace swf;
using lettering::Align;

namespace {

constexpr double kLength = 15;
constexpr double kLowerFrom = 3.0, kLowerTo = 4.6;
constexpr double kTipX = 190, kTipAbove = 120, kTipInside = 240;
constexpr double kMouth = 150; // the top of the jar's mouth
constexpr double kMistFrom = 5.6; // once hydrogen chloride has formed and escapes

// The jar's outline, open at the mouth: from its top left round to its top right.
void jarOutline(Shape &s)
{
    s.moveTo({158, kMouth}).lineTo({158, 166}).curveTo({120, 166}, {120, 196}).lineTo({120, 346});
    s.arcTo({134, 346}, 14, 180, 90).lineTo({246, 360}).arcTo({246, 346}, 14, 90, 0).lineTo({260, 196});
    s.curveTo({260, 166}, {222, 166}).lineTo({222, kMouth});
}

int flame(Movie &movie, const std::vector<Stop> &colors)
{
    Shape s;
    s.use(s.radial({0, -12}, 38, colors))
        .moveTo({0, -46})
        .curveTo({11, -26}, {9, -8})
        .curveTo({7, 3}, {0, 3})
        .curveTo({-7, 3}, {-9, -8})
        .curveTo({-11, -26}, {0, -46});
    return movie.define(s);
}

}

QByteArray hydrogenChlorineMovie()
{
    Movie movie(kWidth, kHeight, kFps, rgb(0x1a222c));

    Shape room;
    room.use(room.radial({190, 230}, 420, {{0, rgb(0x34404e)}, {0.6, rgb(0x222b36)}, {1, rgb(0x141a22)}}))
        .rect({0, 0, kWidth, kHeight});
    const int background = movie.define(room);
    const int title = text(movie, "氢气在氯气中燃烧", 22, rgb(0xeef3f8), Align::Left, true);

    Shape gas;
    gas.use(gas.linear({0, kMouth}, {0, 360}, {{0, rgb(0xdff07a, 0.62)}, {1, rgb(0xc8e04a, 0.9)}}));
    jarOutline(gas);
    gas.lineTo({158, kMouth});
    const int chlorine = movie.define(gas);
    const int chlorineLabel = text(movie, "Cl_2", 16, rgb(0xeef6b0), Align::Centre, true);

    Shape jarShape;
    jarShape.use(0, jarShape.pen(3, rgb(0xb9c8d4, 0.9)));
    jarOutline(jarShape);
    jarShape.use(0, jarShape.pen(2.5, rgb(0xffffff, 0.3))).moveTo({131, 210}).lineTo({131, 336});
    const int jar = movie.define(jarShape);

    Shape plateShape;
    plateShape.use(plateShape.solid(rgb(0xdfeaf2, 0.55)), plateShape.pen(1, rgb(0xffffff, 0.7)))
        .rect({146, kMouth - 5, 88, 4});
    const int plate = movie.define(plateShape);

    // The delivery tube, its jet at the origin: up, round a bend, and off to the left.
    Shape tubeShape;
    for (const auto &[width, color] : {std::pair{9.0, rgb(0xcfd9e2, 0.8)}, std::pair{4.5, rgb(0x2a333d, 0.9)}}) {
        tubeShape.use(0, tubeShape.pen(width, color)).moveTo({0, -4}).lineTo({0, -88});
        tubeShape.arcTo({-12, -88}, 12, 0, -90).lineTo({-240, -100});
    }
    lettering::write(tubeShape, "H_2", {-150, -80}, 15, tubeShape.solid(rgb(0xcfe0ff)), Align::Centre, true);
    const int tube = movie.define(tubeShape);

    // In air the flame is pale blue; in chlorine it is pale white (苍白色).
    const int blueFlame = flame(movie, {{0, rgb(0xffffff, 0.95)},
                                        {0.3, rgb(0xcfe0ff, 0.85)},
                                        {0.7, rgb(0x7aa6ff, 0.5)},
                                        {1, rgb(0x4a7dff, 0)}});
    const int paleFlame = flame(movie, {{0, rgb(0xffffff)},
                                        {0.45, rgb(0xf4f2ff, 0.9)},
                                        {0.8, rgb(0xdcdcef, 0.5)},
                                        {1, rgb(0xc8c8e0, 0)}});
    Shape glowShape;
    glowShape.use(glowShape.radial({0, 0}, 40, {{0, rgb(0xffffff, 0.35)}, {1, rgb(0xffffff, 0)}})).circle({0, 0}, 40);
    const int glow = movie.define(glowShape);

    Shape puff;
    puff.use(puff.radial({0, 0}, 16, {{0, rgb(0xf4f6f8, 0.6)}, {0.5, rgb(0xe8ecf0, 0.3)}, {1, rgb(0xe8ecf0, 0)}}))
        .circle({0, 0}, 16);
    const int mist = movie.define(puff);

    const Rgba words = rgb(0xdfe7ef);
    const int stepAir1 = text(movie, "点燃纯净的氢气：在空气中", 13, words, Align::Left);
    const int stepAir2 = text(movie, "安静地燃烧，发出淡蓝色火焰", 13, words, Align::Left);
    const int stepJar = text(movie, "把导管伸入盛满氯气的集气瓶中", 13, words, Align::Left);
    const int heading = text(movie, "实验现象", 15, rgb(0xffd27f), Align::Left, true);
    const QString seen[] = {"· 氢气继续安静地燃烧", "· 发出苍白色火焰", "· 瓶口上方出现白雾", "· 瓶内黄绿色逐渐变浅"};
    int seenIds[4];
    for (int i = 0; i < 4; ++i)
        seenIds[i] = text(movie, seen[i], 14, words, Align::Left);
    const int why1 = text(movie, "白雾：生成的氯化氢气体遇到空气中", 12, rgb(0xa9bccf), Align::Left);
    const int why2 = text(movie, "的水蒸气，形成盐酸小液滴", 12, rgb(0xa9bccf), Align::Left);
    const int reaction = equation(movie, "H_2 + Cl_2", "点燃", "2HCl", 18, rgb(0xeef3f8));

    for (int f = 0; f < int(kLength * kFps); ++f) {
        const double t = double(f) / kFps;
        const double start = phase(t, 0, 0.6);
        const double lowered = ease(phase(t, kLowerFrom, kLowerTo));
        const double tipY = kTipAbove + (kTipInside - kTipAbove) * lowered;
        const double inChlorine = phase(tipY, 175, 200); // once the flame is inside the jar
        Frame frame;
        frame[1] = put(background);
        frame[2] = put(title, 318, 44, start);

        frame[8] = put(tube, kTipX, tipY, start);
        const double used = 1 - 0.75 * phase(t, 5, 14);
        frame[10] = put(chlorine, 0, 0, start * used);
        frame[11] = put(chlorineLabel, 190, 334, start * used);

        // The flame flickers.
        const double sx = 1 + 0.06 * std::sin(t * 29 + 2) + 0.03 * std::sin(t * 47);
        const double sy = 1 + 0.08 * std::sin(t * 23) + 0.05 * std::sin(t * 37 + 1);
        const Matrix at = Matrix::at(kTipX, tipY - 2, sx, sy);
        frame[20] = {glow, Matrix::at(kTipX, tipY - 18, 1, 1.2), ColorTransform::opacity(start)};
        frame[21] = {blueFlame, at, ColorTransform::opacity(start * (1 - inChlorine))};
        if (inChlorine > 0)
            frame[22] = {paleFlame, at, ColorTransform::opacity(inChlorine)};

        frame[30] = put(jar, 0, 0, start);
        // The glass plate slides off the mouth before the jet goes in.
        const double off = ease(phase(t, 2.2, 2.9));
        frame[31] = put(plate, 90 * off, 0, start * (1 - off));

        // White mist rises from the mouth while the hydrogen burns.
        constexpr double every = 0.12, lifetime = 3.4;
        for (int i = 0; kMistFrom + i * every < kLength; ++i) {
            const double age = t - (kMistFrom + i * every);
            if (age < 0 || age > lifetime)
                continue;
            const double x = 164 + 52 * noise(i, 7) + 40 * age * (noise(i, 8) - 0.5);
            const double y = kMouth - 4 - 16 * age - 4 * age * age;
            const double opacity = 0.7 * std::min(age / 0.8, 1.0) * (1 - age / lifetime);
            frame[40 + i % 30] = put(mist, x, y, opacity, 0.4 + 0.45 * age);
        }

        frame[80] = put(stepAir1, 318, 84, shown(t, 0.5, 3.2));
        frame[81] = put(stepAir2, 318, 104, shown(t, 0.5, 3.2));
        frame[82] = put(stepJar, 318, 84, phase(t, 3.0, 3.5));
        frame[83] = put(heading, 318, 130, phase(t, 6.0, 6.5));
        for (int i = 0; i < 4; ++i)
            frame[84 + i] = put(seenIds[i], 318, 156 + 24 * i, phase(t, 6.6 + i, 7.1 + i));
        frame[90] = put(reaction, 430, 280, phase(t, 10.5, 11.2));
        frame[91] = put(why1, 318, 320, phase(t, 11.8, 12.4));
        frame[92] = put(why2, 318, 339, phase(t, 11.8, 12.4));
        movie.add(frame);
    }
    return movie.finish(true);
}
