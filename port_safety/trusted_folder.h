// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Whether the links in folder can be believed: it and the folder above are real directories of
// this user that nobody else may write, so no one could plant links to their own terminals.
bool isTrustedPortFolder(const QString& folder);
