// The electrons of a sodium atom take their places shell by shell (2, 8, 1) and move
// around the nucleus; then the outermost one leaves and the atom becomes Na⁺.
#include "scene.h"

using namespace scene;
using namespace swf;
using lettering::Align;

namespace {

const QPointF kCentre(200, 218);
const QPointF kDiagram(420, 200); // the nucleus of the structure diagram

struct Shell
{
    double radius;
    int electrons;
    double start;  // where its first electron stands at the beginning, degrees
    double speed;  // degrees per second
    double enter;  // when its first electron arrives
    quint32 color;
    bool leaves = false; // the outermost electron, which the atom gives away
};

const Shell kShells[] = {
    {60, 2, -90, 140, 1.2, 0x7fb8ff},
    {104, 8, -90, 80, 3.2, 0x8fe0c4},
    {148, 1, -168, 46, 5.6, 0xffd27f, true}, // leaves towards the empty upper right
};

constexpr double kLength = 14;
constexpr double kLeave = 10; // when the outer electron begins to leave

// Where electron `i` of `shell` stands at `t`, and how strongly it shows.
QPointF electron(const Shell &shell, int i, double t, double *opacity)
{
    const double arrive = shell.enter + 0.22 * i;
    // The outer electron slows down in its turning as it leaves.
    const double turning = shell.leaves && t > kLeave ? kLeave + 0.2 * (t - kLeave) : t;
    const double angle = radians(shell.start + 360.0 * i / shell.electrons + shell.speed * turning);
    // It spirals in from beyond the stage along its own orbit's turning.
    const double in = ease(phase(t, arrive, arrive + 1.2));
    double r = shell.radius + (330 - shell.radius) * (1 - in);
    *opacity = phase(t, arrive, arrive + 0.5);
    if (shell.leaves) {
        const double out = phase(t, kLeave, kLeave + 2.6);
        r += 320 * out * out;
        *opacity *= 1 - phase(t, kLeave + 1.8, kLeave + 2.6);
    }
    return kCentre + QPointF(std::cos(angle), std::sin(angle)) * r;
}

}

QByteArray sodiumAtomMovie()
{
    Movie movie(kWidth, kHeight, kFps, rgb(0x0a0f1e));

    Shape sky;
    sky.use(sky.radial(kCentre, 430, {{0, rgb(0x24395f)}, {0.55, rgb(0x131d36)}, {1, rgb(0x0a0f1e)}}));
    sky.rect({0, 0, kWidth, kHeight});
    const int background = movie.define(sky);
    const int title = text(movie, "钠原子核外电子的分层运动", 22, rgb(0xe8eef8), Align::Left, true);

    int rings[3];
    for (int k = 0; k < 3; ++k) {
        Shape ring;
        ring.use(0, ring.pen(1.6, rgb(kShells[k].color, 0.55))).circle({0, 0}, kShells[k].radius);
        rings[k] = movie.define(ring);
    }

    Shape core;
    core.use(core.radial({0, 0}, 58, {{0, rgb(0xff8040, 0.5)}, {1, rgb(0xff8040, 0)}})).circle({0, 0}, 58);
    core.use(core.radial({-8, -9}, 36, {{0, rgb(0xffd8b0)}, {0.45, rgb(0xf06a3a)}, {1, rgb(0x98180c)}}))
        .circle({0, 0}, 25);
    lettering::write(core, "+11", {0, 6}, 16, core.solid(rgb(0xffffff)), Align::Centre, true);
    const int nucleus = movie.define(core);

    Shape glow;
    glow.use(glow.radial({0, 0}, 10,
                         {{0, rgb(0xffffff)}, {0.3, rgb(0xc8ecff)}, {0.55, rgb(0x4aa8ff, 0.75)}, {1, rgb(0x2060ff, 0)}}))
        .circle({0, 0}, 10);
    const int dot = movie.define(glow);
    const int electronSign = text(movie, "e^−", 15, rgb(0xc8ecff), Align::Left, true);

    // The structure diagram as textbooks draw it: nucleus, then an arc per shell with
    // its number of electrons.
    const int diagramTitle = text(movie, "原子结构示意图", 15, rgb(0x9fc0f0));
    Shape small;
    small.use(0, small.pen(2, rgb(0xe8eef8))).circle({0, 0}, 18);
    lettering::write(small, "+11", {0, 5}, 13, small.solid(rgb(0xe8eef8)), Align::Centre, true);
    const int diagramNucleus = movie.define(small);
    int arcs[3];
    for (int k = 0; k < 3; ++k) {
        Shape arc;
        const int ink = arc.pen(2, rgb(kShells[k].color));
        const QPointF centre(-38, 0); // the arc bulges to the right through the origin
        arc.use(0, ink).moveTo(centre + QPointF(std::cos(radians(-40)), std::sin(radians(-40))) * 38);
        arc.arcTo(centre, 38, -40, -14);
        arc.moveTo(centre + QPointF(std::cos(radians(14)), std::sin(radians(14))) * 38);
        arc.arcTo(centre, 38, 14, 40);
        lettering::write(arc, QString::number(kShells[k].electrons), {1, 6}, 16, arc.solid(rgb(kShells[k].color)),
                         Align::Centre, true);
        arcs[k] = movie.define(arc);
    }
    const int atomName = text(movie, "钠原子  Na", 16, rgb(0xe8eef8));
    const int ionName = text(movie, "钠离子  Na^+", 16, rgb(0xffd27f));
    const QString shellWords[] = {"第1层（K层） 2个电子", "第2层（L层） 8个电子", "第3层（M层） 1个电子"};
    int legend[3];
    for (int k = 0; k < 3; ++k)
        legend[k] = text(movie, shellWords[k], 12, rgb(kShells[k].color), Align::Left);

    struct Caption
    {
        const char *words;
        double from, to;
    };
    const Caption captions[] = {
        {"原子核带11个单位的正电荷", 0, 1.3},
        {"第1层离核最近，能量最低，排2个电子", 1.2, 3.3},
        {"第2层排8个电子", 3.2, 5.7},
        {"最外层（第3层）只有1个电子", 5.6, 7.8},
        {"核外电子在离核远近不同的区域内分层运动", 7.7, kLeave + 0.1},
        {"钠原子容易失去最外层的1个电子，变成钠离子 Na^+", kLeave, kLength + 1},
    };
    std::vector<int> captionIds;
    for (const Caption &c : captions)
        captionIds.push_back(text(movie, QString::fromUtf8(c.words), 16, rgb(0xe8eef8)));

    for (int f = 0; f < int(kLength * kFps); ++f) {
        const double t = double(f) / kFps;
        const double start = phase(t, 0, 0.6);
        Frame frame;
        frame[1] = put(background);
        frame[2] = put(title, 22, 40, start);
        for (int k = 0; k < 3; ++k) {
            double fade = phase(t, kShells[k].enter - 0.4, kShells[k].enter + 0.4);
            if (kShells[k].leaves)
                fade *= 1 - phase(t, kLeave + 0.8, kLeave + 2);
            frame[10 + k] = put(rings[k], kCentre.x(), kCentre.y(), fade);
        }
        // The nucleus breathes a little, as a sign of its charge.
        frame[20] = put(nucleus, kCentre.x(), kCentre.y(), start, 1 + 0.03 * std::sin(t * 2 * std::numbers::pi));

        int depth = 30;
        for (const Shell &shell : kShells) {
            for (int i = 0; i < shell.electrons; ++i) {
                double opacity = 0;
                const QPointF p = electron(shell, i, t, &opacity);
                if (opacity > 0)
                    frame[depth] = put(dot, p.x(), p.y(), opacity);
                if (shell.leaves && t > kLeave)
                    frame[45] = put(electronSign, p.x() + 10, p.y() - 10, opacity * phase(t, kLeave, kLeave + 0.5));
                ++depth;
            }
        }

        frame[50] = put(diagramTitle, 465, 118, start);
        frame[51] = put(diagramNucleus, kDiagram.x(), kDiagram.y(), start);
        for (int k = 0; k < 3; ++k) {
            double fade = phase(t, kShells[k].enter + 0.6, kShells[k].enter + 1.2);
            if (kShells[k].leaves)
                fade *= 1 - phase(t, kLeave + 1.2, kLeave + 2);
            frame[52 + k] = put(arcs[k], kDiagram.x() + 38 + 24 * k, kDiagram.y(), fade);
            frame[56 + k] = put(legend[k], 392, 300 + 22 * k, fade);
        }
        frame[60] = put(atomName, 465, 262, start * (1 - phase(t, kLeave + 1.4, kLeave + 1.8)));
        frame[61] = put(ionName, 465, 262, phase(t, kLeave + 1.8, kLeave + 2.4));

        for (size_t i = 0; i < captionIds.size(); ++i) {
            const double fade = shown(t, captions[i].from, captions[i].to, 0.3);
            if (fade > 0)
                frame[70 + int(i)] = put(captionIds[i], kWidth / 2.0, 388, fade);
        }
        movie.add(frame);
    }
    return movie.finish(false);
}
