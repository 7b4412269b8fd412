// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The psxpad developers
// Stands for the window library between the resources and the program: it links the resources
// without referring to them.
int tstAssetsCarrier()
{
    return 0;
}
