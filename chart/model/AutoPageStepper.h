// One tick of a slide show: a chart stepping through its list, or the board through its
// pages. Without "Loop" the show stops once the first or the last entry has been shown.
#pragma once

class CAutoPageStepper {
public:
    // What a slide show pages through.
    class ITarget {
    public:
        virtual ~ITarget() = default;
        virtual int Index() const = 0;      // the entry or page on show
        virtual int Last() const = 0;       // the last entry or page
        // A running chart script owns the chart: the tick passes over it.
        virtual bool IsBusy() const = 0;
        virtual void Prev() = 0;
        virtual void Next() = 0;
    };

    // Steps once backward or forward; false when the show stops here.
    static bool Step(ITarget& target, bool bForward, bool bLoop);
};
