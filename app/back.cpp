#include "app/back.h"

#include <utility>

namespace mofu {

Back::Back(Toolkit& toolkit, RandomSource& random, std::filesystem::path data_folder)
    : m_toolkit(toolkit)
    , m_random(random)
    , m_data_folder(std::move(data_folder))
{
}

void Back::Show()
{
    Form_Load();
    m_toolkit.show_window();
}

void Back::Form_Load()
{
    state = ticker_mode;
    substate = 0;
    load_news(news, m_data_folder);
    m_random.seed_from_clock();
    // Started last, so no tick runs before the data is in.
    m_toolkit.set_timer_interval(50);
}

void Back::Timer1_Timer()
{
    switch (state) {
    case ticker_mode:
        news_tick();
        break;
    case dragging_mode:
        drag_tick();
        break;
    case launching_mode:
        launch_tick();
        break;
    case closing_mode:
        close_tick();
        break;
    default:
        break;
    }
}

}
