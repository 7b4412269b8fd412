// SPDX-License-Identifier: MIT
#include "platform_session.h"

struct ApplicationStart::Guard {
};

bool windowsCanBeShown(bool)
{
    return true;
}

ApplicationStart::ApplicationStart() = default;

ApplicationStart::~ApplicationStart() = default;

std::unique_ptr<QObject> watchEndRequests(std::function<void()>)
{
    return std::make_unique<QObject>();
}
