/*
 * Reuses the base class's controls with the cancel button switched on.
 */
#include "board/DlgYesNo.h"

int CDlgYesNo::ShowModal()
{
    BuildControls(true);
    CentreOnScreen();
    return wxDialog::ShowModal();
}
