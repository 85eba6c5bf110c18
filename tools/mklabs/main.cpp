// mklabs SOURCE_DIR OUTPUT_DIR: writes every lab page SOURCE_DIR/*.html into OUTPUT_DIR
// with its includes expanded, so that each shipped page stands alone.
//
// Inside <style> and <script> a page takes a shared file of SOURCE_DIR/common/ with a
// line that reads exactly
//     <!-- include: common/lab.css -->
// (a .css file in <style>, a .js file in <script>); the line becomes the file's text.
// Anything else that looks like a marker is refused with its file and line, and then
// nothing is written.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

enum class Element { None, Style, Script };

struct Shared
{
    QByteArray text;
    bool valid = false;
};

bool isUtf8(const QByteArray &bytes)
{
    return QUtf8StringView(bytes).isValidUtf8();
}

// The lines of `bytes`, each with its '\n'.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines << bytes.mid(start, next - start);
        start = next;
    }
    return lines;
}

// The element the rest of the page stands in after `line`, given the one at its start.
Element elementAfter(const QString &line, Element at)
{
    static const QRegularExpression tag("<(/?)(style|script)\\b", QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch &m : tag.globalMatch(line)) {
        const Element element = m.captured(2).compare("style", Qt::CaseInsensitive) == 0 ? Element::Style
                                                                                           : Element::Script;
        if (at == Element::None && m.captured(1).isEmpty())
            at = element;
        else if (at == element && !m.captured(1).isEmpty())
            at = Element::None;
    }
    return at;
}

class Expander
{
  public:
    explicit Expander(const QDir &source) : m_common(source.filePath("common")) {}

    QByteArray expand(const QString &path, const QByteArray &page);
    const QStringList &errors() const { return m_errors; }

  private:
    const Shared &shared(const QString &name);
    void fail(const QString &path, int line, const QString &reason)
    {
        m_errors << QString("%1:%2: %3").arg(path).arg(line).arg(reason);
    }

    QDir m_common;
    QHash<QString, Shared> m_shared; // by file name, each read once
    QStringList m_errors;
};

QByteArray Expander::expand(const QString &path, const QByteArray &page)
{
    static const QRegularExpression include("^<!-- include: (\\S+) -->$");
    static const QRegularExpression marker("<!--\\s*([A-Za-z][\\w-]*)\\s*:");
    static const QRegularExpression plainName("^common/([A-Za-z0-9][A-Za-z0-9_-]*(\\.[A-Za-z0-9]+)+)$");
    if (!isUtf8(page)) {
        fail(path, 1, "the page is not UTF-8");
        return {};
    }
    QByteArray out;
    Element at = Element::None;
    int lineNumber = 0;
    for (const QByteArray &bytes : linesOf(page)) {
        ++lineNumber;
        QString line = QString::fromUtf8(bytes);
        line.chop(line.endsWith("\r\n") ? 2 : line.endsWith('\n') ? 1 : 0);
        const Element here = at;
        at = elementAfter(line, at);

        // In CSS and script "<!--" has no use of ours but an include.
        const QRegularExpressionMatch m = marker.match(line);
        if (!m.hasMatch() && !(here != Element::None && line.contains("<!--"))) {
            out += bytes;
            continue;
        }
        const QRegularExpressionMatch inc = include.match(line);
        if (!inc.hasMatch()) {
            fail(path, lineNumber,
                 m.captured(1) == "include"
                     ? "an include stands alone on its line: <!-- include: common/NAME -->"
                     : "unknown marker: " + line.trimmed());
            continue;
        }
        const QString target = inc.captured(1);
        if (here == Element::None) {
            fail(path, lineNumber, "an include stands inside <style> or <script>: " + target);
            continue;
        }
        const QRegularExpressionMatch name = plainName.match(target);
        if (!name.hasMatch() || name.captured(1).contains("..")) {
            fail(path, lineNumber, "includes come only from common/: " + target);
            continue;
        }
        const QString wanted = here == Element::Style ? ".css" : ".js";
        if (!target.endsWith(wanted)) {
            fail(path, lineNumber,
                 QString("%1 cannot stand inside <%2>").arg(target, here == Element::Style ? "style" : "script"));
            continue;
        }
        const QString file = name.captured(1);
        const QFileInfo info(m_common.filePath(file));
        // A link may lead anywhere: the file itself must lie in common/.
        if (!info.exists()) {
            fail(path, lineNumber, "no such file: " + target);
            continue;
        }
        if (!info.isFile() || QFileInfo(info.canonicalFilePath()).dir() != QDir(m_common.canonicalPath())) {
            fail(path, lineNumber, target + " leads outside common/");
            continue;
        }
        const Shared &text = shared(file);
        if (!text.valid)
            continue; // its own fault is reported against it
        out += text.text;
    }
    return out;
}

const Shared &Expander::shared(const QString &name)
{
    if (const auto found = m_shared.constFind(name); found != m_shared.cend())
        return *found;
    const QString path = m_common.filePath(name);
    Shared &shared = m_shared[name];
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(path, 1, "cannot read: " + file.errorString());
        return shared;
    }
    shared.text = file.readAll();
    if (!isUtf8(shared.text)) {
        fail(path, 1, "the file is not UTF-8");
        return shared;
    }
    // What it holds is written out as it stands: no markers, nothing that ends the element.
    static const QRegularExpression forbidden("<!--|</(style|script)\\b", QRegularExpression::CaseInsensitiveOption);
    int lineNumber = 0;
    bool valid = true;
    for (const QByteArray &bytes : linesOf(shared.text)) {
        ++lineNumber;
        const QRegularExpressionMatch m = forbidden.match(QString::fromUtf8(bytes));
        if (m.hasMatch()) {
            fail(path, lineNumber,
                 m.captured(0) == "<!--" ? "an included file includes nothing: <!--"
                                         : "an included file cannot end its element: " + m.captured(0));
            valid = false;
        }
    }
    if (!shared.text.isEmpty() && !shared.text.endsWith('\n'))
        shared.text += '\n';
    shared.valid = valid;
    return shared;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mklabs SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    const QDir source(args[1]);
    const QDir output(args[2]);

    // Every page is expanded before the first is written: a fault leaves the folder as it was.
    Expander expander(source);
    QList<QPair<QString, QByteArray>> pages;
    for (const QString &name : source.entryList({"*.html"}, QDir::Files, QDir::Name)) {
        QFile file(source.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mklabs: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        pages.append({name, expander.expand(file.fileName(), file.readAll())});
    }
    if (!expander.errors().isEmpty()) {
        for (const QString &error : expander.errors())
            std::fprintf(stderr, "mklabs: %s\n", qPrintable(error));
        return 1;
    }
    if (!output.mkpath(".")) {
        std::fprintf(stderr, "mklabs: cannot create %s\n", qPrintable(output.path()));
        return 1;
    }
    for (const auto &[name, text] : pages) {
        QSaveFile file(output.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            std::fprintf(stderr, "mklabs: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
