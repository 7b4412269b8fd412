// SPDX-License-Identifier: MIT
// Writes what the end-to-end scripts and the benchmark must know of the windows, read from
// their forms and from the button table, so that nothing outside them says it again: the window
// titles, the place of every widget, and for each bit of the two button bytes its shape and the
// simulator's key.
//   psxpad-window-facts Unit1.ui Unit2.ui Unit3.ui window_facts.sh window_facts.h

#include "button_table.h"
#include "form_geometry.h"
#include "key_map.h"
#include "seed_places.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <utility>

namespace
{

struct Form {
    QString prefix; // form1, form2, form3: as the designer names the windows
    QString role;   // connect, monitor, pad: names the title's variable
    QString title;
    QHash<QString, QRect> geometry;
};

// Widgets in the order of their names, Shape2 before Shape10, so that the output is stable.
QStringList sortedNames(const QHash<QString, QRect>& geometry)
{
    const auto key = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        return std::pair(name.left(digits), name.mid(digits).toInt());
    };
    QStringList names = geometry.keys();
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return key(a) < key(b); });
    return names;
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// As printf %b reads it back.
QString shellKey(const QByteArray& key)
{
    QString text;
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '\\' || c == '\'')
            text += QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
        else
            text += QLatin1Char(c);
    }
    return u'\'' + text + u'\'';
}

QString cString(const QString& text)
{
    QString out;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += QStringLiteral("\\") + QLatin1Char(c);
        else if (byte < 0x20 || byte > 0x7e)
            out += QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
        else
            out += QLatin1Char(c);
    }
    return u'"' + out + u'"';
}

QString boxWords(const QRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The rows of one answer byte, bit 0 first.
QList<const ButtonRow*> rowsOfByte(int answerByte)
{
    QList<const ButtonRow*> rows(8, nullptr);
    for (const ButtonRow& row : kButtonTable) {
        if (row.answerByte == answerByte)
            rows[row.bit] = &row;
    }
    return rows;
}

QString shellFacts(const QList<Form>& forms)
{
    QString text;
    QTextStream out(&text);
    // declare -g: the file is sourced from inside a function.
    out << "# shellcheck shell=bash disable=SC2034\n"
        << "# Written by psxpad-window-facts from the forms and the button table; not to be "
           "edited.\n"
        << "# Each window's title, and its widgets: left, top, width, height in its client area.\n";
    for (const Form& form : forms) {
        out << form.role.toUpper() << "_TITLE=" << shellQuoted(form.title) << '\n'
            << "declare -gA " << form.prefix << "_box=(\n";
        for (const QString& name : sortedNames(form.geometry))
            out << "    [" << name << "]=\"" << boxWords(form.geometry[name]) << "\"\n";
        out << ")\n";
    }
    out << "# Where the connection and the monitor window stand on a screen large enough.\n"
        << "form1_place=\"" << kConnectWindowPlace.x() << ' ' << kConnectWindowPlace.y() << "\"\n"
        << "form2_place=\"" << kMonitorWindowPlace.x() << ' ' << kMonitorWindowPlace.y() << "\"\n";
    const QHash<QString, QRect>& monitor = forms.at(1).geometry;
    out << "# The monitor window's shapes alone.\n"
        << "declare -gA shape_box=(\n";
    for (const QString& name : sortedNames(monitor)) {
        if (name.startsWith(QLatin1String("Shape")))
            out << "    [" << name << "]=\"" << boxWords(monitor[name]) << "\"\n";
    }
    out << ")\n";
    for (const int answerByte : {3, 4}) {
        const QList<const ButtonRow*> rows = rowsOfByte(answerByte);
        out << "# Bits 0..7 of button byte " << answerByte
            << ": the shape each one paints, and the simulator's key for it.\n";
        out << "data" << answerByte << "_shapes=(";
        for (const ButtonRow* row : rows)
            out << (row == rows.front() ? "" : " ") << row->shape;
        out << ")\n";
        out << "data" << answerByte << "_keys=(";
        for (const ButtonRow* row : rows)
            out << (row == rows.front() ? "" : " ") << shellKey(keyForButton(row->button));
        out << ")\n";
    }
    return text;
}

QString cppFacts(const QList<Form>& forms)
{
    QString text;
    QTextStream out(&text);
    out << "// Written by psxpad-window-facts from the forms; not to be edited.\n"
        << "#pragma once\n\n"
        << "namespace window_facts\n{\n\n"
        << "// In the client area of its window.\n"
        << "struct Box {\n"
        << "    int left, top, width, height;\n"
        << "    constexpr int centreX() const { return left + width / 2; }\n"
        << "    constexpr int centreY() const { return top + height / 2; }\n"
        << "};\n";
    for (const Form& form : forms) {
        QString role = form.role;
        role[0] = role[0].toUpper();
        out << "\ninline constexpr char k" << role << "Title[] = " << cString(form.title) << ";\n";
        const QString prefix = QStringLiteral("kForm") + form.prefix.back();
        for (const QString& name : sortedNames(form.geometry)) {
            const QRect r = form.geometry[name];
            // kForm3KindBox for kindBox: the widget's name is read as a word of the constant's.
            const QString word = name.left(1).toUpper() + name.mid(1);
            out << "inline constexpr Box " << prefix << word << "{" << r.x() << ", " << r.y()
                << ", " << r.width() << ", " << r.height() << "};\n";
        }
    }
    out << "\n} // namespace window_facts\n";
    return text;
}

bool readForm(const QString& path, Form* form, QString* error)
{
    form->geometry = readFormPlaces(path, error);
    if (form->geometry.isEmpty())
        return false;
    form->title = readFormTitle(path, error);
    return !form->title.isEmpty();
}

bool writeFile(const QString& path, const QString& text, QString* error)
{
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        err << "usage: psxpad-window-facts <Unit1.ui> <Unit2.ui> <Unit3.ui> <facts.sh> "
               "<facts.h>\n";
        return 2;
    }
    QList<Form> forms{{QStringLiteral("form1"), QStringLiteral("connect"), {}, {}},
                      {QStringLiteral("form2"), QStringLiteral("monitor"), {}, {}},
                      {QStringLiteral("form3"), QStringLiteral("pad"), {}, {}}};
    QString error;
    for (int i = 0; i < forms.size(); ++i) {
        if (!readForm(args.at(1 + i), &forms[i], &error)) {
            err << error << '\n';
            return 1;
        }
    }
    if (!writeFile(args.at(4), shellFacts(forms), &error) ||
        !writeFile(args.at(5), cppFacts(forms), &error)) {
        err << error << '\n';
        return 1;
    }
    return 0;
}
