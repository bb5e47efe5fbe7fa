#pragma once
// The menu that asks the player for a nickname, as the profile reaches it when it
// refuses one: frontend/SMainMenu implements it, so the profile needs no menu header.

class NicknameAsker {
public:
    // Opens the nickname dialog again.
    virtual void AskNickname() = 0;

    virtual ~NicknameAsker() = default;
};
