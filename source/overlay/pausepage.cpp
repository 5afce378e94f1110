// The pause menu's page stack and the operations on its items, choice lists and sliders.
#include "pausepage.h"
#include "pause.h"

#include <cstdio>
#include <cstdlib>

// Keeps the open pages as a linked stack, with currentPage as its top and each page's previous
// link leading to the one below, and edits the variables behind their items. Pushing a page turns
// those variables into choice list indices, and stepping a list or slider writes straight back. A
// slider holds no value of its own, so it is read from its variable whenever it is stepped or
// formatted. Pages are changed in place: hidden flags and list indices outlast a pop.
PAUSE_MenuState PAUSE_menu{};

namespace {
// A variable whose value is not in the list leaves the old index standing.
void sync(PAUSE_Choice *c) {
    if (!c || !c->variable) return;
    if (!c->values) {
        c->current = *c->variable;
        return;
    }
    for (int i = 0; i < c->count; i++)
        if (c->values[i] == *c->variable) {
            c->current = i;
            return;
        }
}

void store(PAUSE_Choice *c) {
    if (!c->variable || c->current < 0 || c->current >= c->count) return;
    *c->variable = c->values ? c->values[c->current] : c->current;
}

PAUSE_MenuItem *item(int index) {
    PAUSE_MenuPage *current = PAUSE_menu.currentPage;
    if (!current || index < 0 || index >= current->itemCount || !current->items) return nullptr;
    return &current->items[index];
}
} // namespace

// The page must not already lie deeper in the stack, as it has only one previous link.
void PAUSE_PushPage(PAUSE_MenuPage *page) {
    if (!page || page == PAUSE_menu.currentPage) return;
    page->previous = PAUSE_menu.currentPage;
    PAUSE_menu.currentPage = page;
    PAUSE_RestPointer();
    page->currentItem = page->itemCount ? -1 : 0;
    for (int i = 0; i < page->itemCount; i++)
        if (!(page->items[i].kind & (PAUSE_ITEMTEXT | PAUSE_ITEMHIDDEN))) {
            page->currentItem = int8_t(i);
            break;
        }
    // The exact comparison passes over a hidden choice list, whose flag makes its kind differ, so
    // its index is not refreshed here.
    for (int i = 0; i < page->itemCount; i++)
        if (page->items[i].kind == PAUSE_ITEMCHOICE)
            sync(static_cast<PAUSE_Choice *>(page->items[i].data));
}

void PAUSE_PopPage() {
    PAUSE_MenuPage *current = PAUSE_menu.currentPage;
    if (!current) return;
    PAUSE_menu.helpShown = 0;
    PAUSE_MenuPage *below = current->previous;
    current->previous = nullptr;
    // The last page is still currentPage when the menu is told to close.
    if (!below) {
        PAUSE_CloseMenu();
        return;
    }
    PAUSE_menu.currentPage = below;
    PAUSE_RestPointer();
}

void PAUSE_RestPointer() { PAUSE_menu.pointerRests = 1; }

void PAUSE_ClearPages() {
    while (PAUSE_MenuPage *p = PAUSE_menu.currentPage) {
        PAUSE_menu.currentPage = p->previous;
        p->previous = nullptr;
    }
}

PAUSE_MenuPage *PAUSE_CurrentPage() { return PAUSE_menu.currentPage; }

void PAUSE_DisableItem(PAUSE_MenuPage *page, int index) {
    if (!page || !page->items) return;
    for (int i = 0; i < page->itemCount; i++)
        if (index == -1 || index == i) page->items[i].kind |= PAUSE_ITEMHIDDEN;
}

void PAUSE_EnableItem(PAUSE_MenuPage *page, int index) {
    if (!page || !page->items) return;
    for (int i = 0; i < page->itemCount; i++)
        if (index == -1 || index == i) page->items[i].kind &= ~PAUSE_ITEMHIDDEN;
}

int PAUSE_IsItemShown(int index) {
    const PAUSE_MenuItem *i = item(index);
    return i && !(i->kind & PAUSE_ITEMHIDDEN) ? 1 : 0;
}

int PAUSE_IsItemSelectable(int index) {
    const PAUSE_MenuItem *i = item(index);
    return i && !(i->kind & (PAUSE_ITEMHIDDEN | PAUSE_ITEMTEXT)) ? 1 : 0;
}

void PAUSE_ChoiceNext(PAUSE_Choice *c) {
    if (!c || c->count <= 0) return;
    // An index out of range also lands on 0: with count 3, both 2 and 7 give 0.
    c->current = c->current < 0 || c->current + 1 >= c->count ? 0 : c->current + 1;
    store(c);
}

void PAUSE_ChoicePrevious(PAUSE_Choice *c) {
    if (!c || c->count <= 0) return;
    c->current = c->current - 1 < 0 || c->current > c->count ? c->count - 1 : c->current - 1;
    store(c);
}

// ---------------------------------------------------------------------------------------
// Sliders

int32_t PAUSE_SliderValue(const PAUSE_Slider *s) {
    if (!s || !s->variable) return 0;
    const uint32_t v = uint32_t(*s->variable);
    if (s->flags & PAUSE_SLIDERHIGH) return int32_t(v >> 16);
    // The low half is sign-extended and the high half is not: 0x0003FFFE reads as -2 here but as 3
    // with the high flag.
    if (s->flags & PAUSE_SLIDERLOW) return int16_t(uint16_t(v & 0xFFFF));
    return int32_t(v);
}

void PAUSE_SliderStore(PAUSE_Slider *s, int32_t value) {
    if (!s || !s->variable) return;
    const uint32_t v = uint32_t(*s->variable);
    if (s->flags & PAUSE_SLIDERHIGH)
        *s->variable = int32_t((v & 0xFFFFu) | (uint32_t(value) << 16));
    else if (s->flags & PAUSE_SLIDERLOW)
        *s->variable = int32_t((v & 0xFFFF0000u) | (uint32_t(value) & 0xFFFFu));
    else
        *s->variable = value;
}

void PAUSE_SliderUp(PAUSE_Slider *s, int normal) {
    if (!s) return;
    // The 64-bit sum cannot overflow before the clamp: 95 plus a step of 10 with maximum 100
    // stores 100.
    const int64_t v = int64_t(PAUSE_SliderValue(s)) + (normal ? s->step : s->fastStep);
    PAUSE_SliderStore(s, int32_t(v > s->maximum ? s->maximum : v));
}

void PAUSE_SliderDown(PAUSE_Slider *s, int normal) {
    if (!s) return;
    const int64_t v = int64_t(PAUSE_SliderValue(s)) - (normal ? s->step : s->fastStep);
    PAUSE_SliderStore(s, int32_t(v < s->minimum ? s->minimum : v));
}

void PAUSE_SliderToMin(PAUSE_Slider *s) {
    if (s) PAUSE_SliderStore(s, s->minimum);
}
void PAUSE_SliderToMiddle(PAUSE_Slider *s) {
    if (s) PAUSE_SliderStore(s, int32_t((int64_t(s->minimum) + s->maximum) / 2));
}
void PAUSE_SliderToMax(PAUSE_Slider *s) {
    if (s) PAUSE_SliderStore(s, s->maximum);
}

void PAUSE_FormatSlider(const PAUSE_Slider *s, char *out, int size) {
    if (!out || size <= 0) return;
    const int32_t value = PAUSE_SliderValue(s);
    const char sign = value < 0 ? '-' : ' ';
    // The sign is printed apart because shifting a negative value would round its whole part down,
    // making -1.5 start with -2. Widening first lets the lowest 32-bit value have a magnitude.
    const uint64_t a = uint64_t(std::llabs(int64_t(value)));
    switch (s ? s->format : 0) {
    case PAUSE_FORMAT1616:
        // Adding half of 65536 rounds the fraction to nearest: 0x18000 prints as 1.50000.
        std::snprintf(out, size_t(size), "%c%d.%05d", sign, int(a >> 16),
                      int(((a & 0xFFFF) * 100000 + 0x8000) >> 16));
        break;
    case PAUSE_FORMAT284:
        // Sixteenths become hundredths: 24 prints as 1.50, and a fraction of 15 rounds from 93.75
        // to 94.
        std::snprintf(out, size_t(size), "%c%d.%02d", sign, int(a >> 4), int(((a & 15) * 100 + 8) >> 4));
        break;
    case PAUSE_FORMATPERCENT: {
        // Multiplying before the split keeps the fraction's share: 0x8000 becomes 50.00000%.
        const uint64_t p = a * 100;
        std::snprintf(out, size_t(size), "%c%d.%05d%%", sign, int(p >> 16),
                      int(((p & 0xFFFF) * 100000 + 0x8000) >> 16));
        break;
    }
    default: std::snprintf(out, size_t(size), "%6d", int(value)); break;
    }
}
