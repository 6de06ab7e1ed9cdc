/*
 * Moves a slide show on by one tick; a busy target skips the tick but keeps the show running.
 */
#include "chart/model/AutoPageStepper.h"

bool CAutoPageStepper::Step(ITarget& target, bool bForward, bool bLoop)
{
    if (target.IsBusy())
        return true;
    const int index = target.Index();
    if (!bLoop) {
        // With Last() 9, index 8 steps to 9 and stops; index 9 stops without a step.
        if (bForward && index >= target.Last() - 1) {
            if (index == target.Last() - 1)
                target.Next();
            return false;
        }
        if (!bForward && index <= 1) {
            if (index == 1)
                target.Prev();
            return false;
        }
    }
    if (bForward)
        target.Next();
    else
        target.Prev();
    return true;
}
