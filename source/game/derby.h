// The Home Run Derby: its set-up, its end and its play states 38..52.
#pragma once

void DERBY_Start();
void DERBY_End();

void DERBY_StateSetup();
void DERBY_StateHitterUp();
void DERBY_StateSimulateTurn();
void DERBY_StateReady();
void DERBY_StateTurnStart();
void DERBY_StatePitch();
void DERBY_StatePitchFlight();
void DERBY_StateNoContact();
void DERBY_StateAfterPitch();
void DERBY_StateContact();
void DERBY_StateBallFlight();
void DERBY_StateResult();
void DERBY_StateResults();
void DERBY_StateFinish();
void DERBY_StateTurnEnd();
