// SPDX-License-Identifier: MIT
#include "record_json.h"

#include "button_table.h"
#include "stick_stats.h"
#include "test_thresholds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

QJsonObject axisJson(const AxisSummary& axis)
{
    return {{"centre", axis.centre},
            {"noise", axis.noise},
            {"lowest", axis.lowest},
            {"highest", axis.highest}};
}

AxisSummary axisFrom(const QJsonObject& o)
{
    return {o["centre"].toInt(), o["noise"].toInt(), o["lowest"].toInt(), o["highest"].toInt()};
}

QJsonArray namesJson(const QList<QString>& names)
{
    QJsonArray a;
    for (const QString& n : names)
        a.append(n);
    return a;
}

QJsonObject figuresJson(const TestStep& step)
{
    const StepFigures& f = step.figures;
    QJsonObject o{{"answers", f.answers},
                  {"others_pressed", namesJson(buttonNames(f.othersPressed, step.pad))}};
    switch (step.kind) {
    case StepKind::Button:
        o["pressed_answers"] = f.pressedAnswers;
        break;
    case StepKind::Pressure: {
        o["pressed_answers"] = f.pressedAnswers;
        o["lightest"] = f.lowest;
        o["hardest"] = f.highest;
        QJsonArray bands;
        for (const auto& [bit, name] : {std::pair{2, "soft"}, {4, "medium"}, {8, "hard"}})
            if (f.bands & bit)
                bands.append(name);
        o["bands"] = bands;
        o["without_pressure"] = f.withoutPressure;
        break;
    }
    case StepKind::Stick: {
        o["x"] = axisJson(f.x);
        o["y"] = axisJson(f.y);
        o["gate"] = f.gate;
        o["rest_answers"] = f.restAnswers;
        QJsonArray outline;
        for (double reach : f.outline)
            outline.append(reach);
        o["outline"] = outline;
        break;
    }
    case StepKind::Motor:
        o["confirmed_on"] = f.confirmedOn;
        o["confirmed_off"] = f.confirmedOff;
        o["felt"] = f.felt ? QJsonValue(*f.felt) : QJsonValue();
        break;
    case StepKind::Field:
        o["lowest"] = f.fieldSeen ? QJsonValue(f.fieldLowest) : QJsonValue();
        o["highest"] = f.fieldSeen ? QJsonValue(f.fieldHighest) : QJsonValue();
        o["latest"] = f.fieldSeen ? QJsonValue(f.fieldLatest) : QJsonValue();
        o["moved_down"] = f.movedDown;
        o["moved_up"] = f.movedUp;
        break;
    case StepKind::Bus:
        o["clock_set"] = f.clockSet;
        o["polls"] = f.polls;
        o["clean"] = f.clean;
        o["missing"] = f.missing;
        o["no_ack"] = f.noAck;
        o["bad_5a"] = f.bad5A;
        o["short"] = f.shortAnswers;
        o["no_pad"] = f.noPad;
        break;
    }
    return o;
}

StepFigures figuresFrom(StepKind kind, PadKind pad, const QJsonObject& o)
{
    StepFigures f;
    f.answers = o["answers"].toInt();
    for (const QJsonValue& v : o["others_pressed"].toArray())
        if (const auto button = buttonLabelled(v.toString(), pad))
            f.othersPressed |= std::uint16_t(1u << unsigned(*button));
    f.pressedAnswers = o["pressed_answers"].toInt();
    switch (kind) {
    case StepKind::Button:
        break;
    case StepKind::Pressure:
        f.lowest = o["lightest"].toInt(-1);
        f.highest = o["hardest"].toInt(-1);
        for (const QJsonValue& v : o["bands"].toArray()) {
            const QString b = v.toString();
            f.bands |= b == "soft" ? 2 : b == "medium" ? 4 : b == "hard" ? 8 : 0;
        }
        f.withoutPressure = o["without_pressure"].toInt();
        break;
    case StepKind::Stick: {
        f.x = axisFrom(o["x"].toObject());
        f.y = axisFrom(o["y"].toObject());
        f.gate = o["gate"].toDouble();
        f.restAnswers = o["rest_answers"].toInt();
        const QJsonArray outline = o["outline"].toArray();
        for (int i = 0; i < kGateSectorCount && i < outline.size(); ++i)
            f.outline[std::size_t(i)] = outline[i].toDouble();
        break;
    }
    case StepKind::Motor:
        f.confirmedOn = o["confirmed_on"].toBool();
        f.confirmedOff = o["confirmed_off"].toBool();
        if (o["felt"].isBool())
            f.felt = o["felt"].toBool();
        break;
    case StepKind::Field:
        f.fieldSeen = o["lowest"].isDouble();
        f.fieldLowest = o["lowest"].toInt();
        f.fieldHighest = o["highest"].toInt();
        f.fieldLatest = o["latest"].toInt();
        f.movedDown = o["moved_down"].toInt();
        f.movedUp = o["moved_up"].toInt();
        break;
    case StepKind::Bus:
        f.clockSet = o["clock_set"].toBool();
        f.polls = o["polls"].toInt();
        f.clean = o["clean"].toInt();
        f.missing = o["missing"].toInt();
        f.noAck = o["no_ack"].toInt();
        f.bad5A = o["bad_5a"].toInt();
        f.shortAnswers = o["short"].toInt();
        f.noPad = o["no_pad"].toInt();
        break;
    }
    return f;
}

} // namespace

QByteArray recordJson(const TestRecord& record)
{
    QJsonArray steps;
    for (const TestStep& step : record.steps) {
        steps.append(QJsonObject{{"kind", stepKindKey(step.kind)},
                                 {"item", stepItemName(step)},
                                 {"result", stepResultKey(step.result)},
                                 {"attempts", step.attempts},
                                 {"failures", namesJson(step.failures)},
                                 {"figures", figuresJson(step)}});
    }
    QJsonObject thresholds;
    for (const ThresholdRow& row : kThresholdTable)
        thresholds[row.key] = row.value;
    const QJsonObject root{
        {"format", kRecordFormatName},
        {"version", kRecordFormatVersion},
        {"date", record.date.toUTC().toString(Qt::ISODate)},
        {"pad", QJsonObject{{"kind", padKindRow(record.kind).key},
                            {"name", recordKindName(record.kind)},
                            {"id", record.padId < 0 ? QJsonValue() : QJsonValue(record.padId)}}},
        {"adapter", QJsonObject{{"description", adapterDescription(record)},
                                {"extended", record.extendedAdapter},
                                {"protocol", record.adapterProtocol},
                                {"clocks", record.adapterClocks},
                                {"port", record.port}}},
        {"serial", record.serial},
        {"note", record.note},
        {"thresholds", thresholds},
        {"steps", steps},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<TestRecord> recordFromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root["format"].toString() != QLatin1String(kRecordFormatName) ||
        root["version"].toInt() != kRecordFormatVersion)
        return std::nullopt;
    TestRecord record;
    record.date = QDateTime::fromString(root["date"].toString(), Qt::ISODate);
    const QJsonObject pad = root["pad"].toObject();
    const PadKindRow* kind = padKindNamed(pad["kind"].toString().toLatin1());
    if (!kind)
        return std::nullopt;
    record.kind = kind->kind;
    record.padId = pad["id"].toInt(-1);
    const QJsonObject adapter = root["adapter"].toObject();
    record.extendedAdapter = adapter["extended"].toBool();
    record.adapterProtocol = adapter["protocol"].toInt();
    record.adapterClocks = std::uint8_t(adapter["clocks"].toInt());
    record.port = adapter["port"].toString();
    record.serial = root["serial"].toString();
    record.note = root["note"].toString();
    for (const QJsonValue& v : root["steps"].toArray()) {
        const QJsonObject o = v.toObject();
        const auto stepKind = stepKindFromKey(o["kind"].toString());
        const auto result = stepResultFromKey(o["result"].toString());
        const auto item = stepKind ? stepItemFromName(*stepKind, record.kind, o["item"].toString())
                                   : std::nullopt;
        if (!stepKind || !result || !item)
            return std::nullopt;
        TestStep step;
        step.kind = *stepKind;
        step.item = *item;
        step.pad = record.kind;
        step.result = *result;
        step.attempts = o["attempts"].toInt();
        for (const QJsonValue& f : o["failures"].toArray())
            step.failures.append(f.toString());
        step.figures = figuresFrom(step.kind, step.pad, o["figures"].toObject());
        record.steps.append(step);
    }
    return record;
}
