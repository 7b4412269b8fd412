// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <cstdint>

// A PlayStation 2 style controller as its bus shows it. Full duplex: while the host shifts out
// byte N of a transaction, the pad shifts out its reply N, so reply N is chosen from the bytes
// 0..N-1 that the host sent before. Buttons and sticks are held in an 8-byte report laid out like
// the serial answer (ID, 0x5A, two button bytes active low, RX RY LX LY); the ID the pad gives is
// that of its mode, whatever the report's first byte says.
class PadModel
{
public:
    static constexpr std::uint8_t idDigital = 0x41;
    static constexpr std::uint8_t idAnalogue = 0x73;
    static constexpr std::uint8_t idConfig = 0xf3;

    explicit PadModel(const QByteArray& report);

    // ATT falls: a transaction starts.
    void select();
    // The host sends one byte; returns the pad's reply to it.
    std::uint8_t exchange(std::uint8_t command);
    // ATT rises: what the transaction asked for takes effect.
    void deselect();

    QByteArray report() const { return m_report; }
    // Anything but 8 bytes is refused.
    bool setReport(const QByteArray& report);

    // Unplugged, nothing drives DATA: every byte reads 0xFF. Plugging in again powers the pad up:
    // digital, out of configuration.
    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    bool analogue() const { return m_analogue; }
    // As after the pad's own reset: digital, out of configuration.
    void resetToDigital();
    // A pad without an analogue mode: it takes no configuration and stays digital.
    void setDigitalOnly(bool digitalOnly) { m_digitalOnly = digitalOnly; }

private:
    std::uint8_t id() const;
    int dataLength() const;
    std::uint8_t reply() const;
    std::uint8_t pollReply(int dataIndex) const;
    std::uint8_t configReply(std::uint8_t command, int dataIndex) const;

    QByteArray m_report;
    bool m_connected = true;
    bool m_analogue = false;
    bool m_config = false;
    bool m_digitalOnly = false;
    bool m_selected = false;
    QByteArray m_received; // this transaction's bytes so far
};
