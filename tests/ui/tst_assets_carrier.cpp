// SPDX-License-Identifier: MIT
// Stands for the window library between the resources and the program: it links the resources
// without referring to them.
int tstAssetsCarrier()
{
    return 0;
}
