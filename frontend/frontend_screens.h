#pragma once
class ScreenTable;

// Puts the front end's screens into the table: one entry per screen class
// (splash, menus, terminal, story, game over and the others, as they come).
void RegisterFrontendScreens(ScreenTable& table);
