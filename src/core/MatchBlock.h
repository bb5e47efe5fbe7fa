#pragma once
// A block as the hazards reach it. building/Prop implements it, so the core and
// the hazards act on what they touch without a building header.

class MatchBlock {
public:
    // Removes the block (or tells the mode that keeps it).
    virtual void Wreck() = 0;
    // Lowers both healths: the block may be knocked loose as well as worn away.
    virtual void Batter(int damage) = 0;
    // Lowers only its general health: it wears away where it stands and is never knocked loose.
    virtual void Burn(int damage) = 0;

    virtual ~MatchBlock() = default;
};
