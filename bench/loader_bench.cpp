// SPDX-License-Identifier: MIT
// Loader and composer costs against the real logic library.
//   Load/<set>   : mofu::load_news on the files, as the program does once at start.
//   Decode/<set> : the floor for it: read the same bytes and decode them whole with
//                  iconv CP932, no field splitting; what any loader must pay.
//   Compose/<set>: one headline per iteration through the window's tick handler.
// "largest" is the most the loader accepts (4 lists of 1025 words, 255 templates
// of 21 parts), generated once into a temporary folder; "sample" is the bundled set.
#include "core/random_source.h"
#include "data/news_data.h"
#include "tests/unit/temp_folder.h"
#include "ticker/headline_composer.h"

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Converts the whole string in a single iconv call; text that cannot be converted throws instead
// of coming back cut short.
std::string convert(std::string const& in, char const* to, char const* from)
{
    iconv_t const cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no iconv ") + from + " -> " + to);
    // Three bytes for each input byte covers both directions between CP932 and UTF-8: a one-byte
    // half-width kana grows to three, and the way back does not grow. Ten input bytes get a buffer
    // of 34.
    std::string out(in.size() * 3 + 4, '\0');
    auto* inp = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    char* outp = out.data();
    std::size_t out_left = out.size();
    std::size_t const done = iconv(cd, &inp, &in_left, &outp, &out_left);
    // Closed before the result is tested, so the throw below does not leak the descriptor.
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error("cannot convert the generated text");
    // iconv lowered out_left by what it wrote: 34 bytes with 28 left over leaves a string of 6.
    out.resize(out.size() - out_left);
    return out;
}

// Two halves per list, 32 x 32 = 1024 words, plus the heading line the loader keeps at index 0.
struct WordTable {
    char const* file;
    char const* heading;
    // Both halves need all 32 entries. A shorter list would still compile, but its tail would be
    // null pointers, from which no std::string can be built.
    std::array<char const*, 32> first;
    std::array<char const*, 32> second;
};

// Every first half is joined to every second half, so 古い and ちくわ give 古いちくわ. The characters have
// to exist in CP932, or writing the file fails.
std::array<WordTable, 4> const tables { {
    { "Hinmei.sys", "#品名リスト",
        { "古い", "新品の", "大きな", "小さな", "赤い", "青い", "銀色の", "木製の", "特売の", "限定版の", "手作りの",
            "冷えた", "温かい", "重い", "軽い", "丸い", "四角い", "光る", "しゃべる", "空飛ぶ", "眠そうな", "謎の",
            "伝説の", "壊れた", "新型", "中古の", "高級", "激安", "巨大", "極小", "透明な", "錆びた" },
        { "ちくわ", "炊飯器", "消しゴム", "扇風機", "こたつ", "冷蔵庫", "掃除機", "電子レンジ", "目覚まし時計", "長靴",
            "ランドセル", "鉛筆削り", "ホッチキス", "輪ゴム", "洗濯ばさみ", "麦わら帽子", "風鈴", "招き猫", "だるま",
            "こけし", "けん玉", "竹とんぼ", "おにぎり", "梅干し", "納豆", "豆腐", "こんにゃく", "大根", "湯たんぽ",
            "急須", "土鍋", "座布団" } },
    { "Jinmei.sys", "#人名リスト",
        { "隣の", "町内の", "東京の", "大阪の", "謎の", "自称", "元", "現役の", "近所の", "無職の", "駅前の", "老舗の",
            "伝説の", "新人", "ベテラン", "匿名の", "通りすがりの", "噂の", "某", "商店街の", "裏山の", "団地の",
            "海辺の", "山奥の", "北国の", "南国の", "県外の", "学校の", "会社の", "三丁目の", "角の", "二階の" },
        { "田中さん", "佐藤さん", "鈴木さん", "山田さん", "おじいさん", "おばあさん", "店長", "部長", "課長",
            "校長先生", "郵便屋さん", "八百屋さん", "魚屋さん", "大家さん", "管理人", "警備員", "漁師", "農家",
            "料理人", "大工", "占い師", "落語家", "力士", "棋士", "画家", "詩人", "探偵", "博士", "宇宙飛行士",
            "小学生", "飼い猫", "柴犬" } },
    { "Syozai.sys", "#所在リスト",
        { "東京都", "大阪府", "北海道", "沖縄県", "京都府", "福岡県", "長野県", "青森県", "高知県", "静岡県", "新潟県",
            "宮城県", "広島県", "熊本県", "岐阜県", "島根県", "鳥取県", "山形県", "秋田県", "岩手県", "富山県",
            "石川県", "福井県", "滋賀県", "奈良県", "三重県", "愛媛県", "香川県", "徳島県", "佐賀県", "長崎県",
            "大分県" },
        { "の公園", "の駅前", "の商店街", "の川原", "の裏山", "の神社", "のお寺", "の港", "の空港", "の温泉",
            "の市役所", "の図書館", "の小学校", "の体育館", "の遊園地", "の動物園", "の水族館", "の銭湯", "のコンビニ",
            "の交差点", "の屋上", "の地下", "の田んぼ", "の畑", "の海岸", "の山頂", "の団地", "の駐車場", "の橋の下",
            "の路地裏", "の喫茶店", "の屋台" } },
    { "Do.sys", "#動作リスト",
        { "こっそり", "堂々と", "ゆっくり", "素早く", "黙々と", "楽しそうに", "悲しそうに", "真剣に", "うっかり",
            "わざと", "朝から", "夜通し", "三日間", "一晩中", "何度も", "一度だけ", "全力で", "適当に", "丁寧に",
            "大胆に", "慎重に", "無言で", "笑顔で", "涙ながらに", "鼻歌まじりに", "逆立ちで", "目を閉じて", "裸足で",
            "傘をさして", "踊りながら", "歌いながら", "寝ながら" },
        { "踊った", "歌った", "走った", "泳いだ", "眠った", "食べた", "叫んだ", "謝った", "笑った", "泣いた", "転んだ",
            "飛んだ", "数えた", "磨いた", "洗った", "干した", "埋めた", "拾った", "売った", "買った", "作った",
            "壊した", "直した", "隠した", "探した", "見つけた", "届けた", "盗んだ", "返した", "並べた", "積み上げた",
            "投げた" } },
} };

// None of these holds an ASCII comma, which separates the fields of a template line.
std::array<char const*, 12> const joiners { "【速報】", "が", "で", "を", "の", "、", "に", "と", "から", "まで", "「",
    "」" };

// Binary mode leaves the CR LF pairs as they are. The temporary stream closes at the end of the
// statement, so the file is complete before load_news reads it.
void write_sjis(std::string const& path, std::string const& utf8)
{
    std::ofstream(path, std::ios::binary) << convert(utf8, "CP932", "UTF-8");
}

// The largest data the loader takes, in a fresh temporary folder removed at exit.
class LargestData {
public:
    LargestData()
    {
        for (auto const& table : tables) {
            std::string text = std::string(table.heading) + "\r\n";
            // 1024 word lines follow the heading, which makes 1025 lines in each file.
            for (char const* a : table.first)
                for (char const* b : table.second)
                    text += std::string(a) + b + "\r\n";
            write_sjis((folder / table.file).string(), text);
        }
        // Every template has 21 parts: two in three name a word (slots 1 to 5, so some
        // draw and some repeat), the rest are plain text.
        std::string text;
        for (int i = 0; i < mofu::NewsData::template_capacity; ++i) {
            // A line is its part count, then for each part the text and either 0 or a list and a
            // slot. The first line begins 21,【速報】,1,1,が,2,2,で,0.
            text += std::to_string(mofu::NewsData::parts_per_template);
            for (int j = 0; j < mofu::NewsData::parts_per_template; ++j) {
                text += ',';
                text += joiners[static_cast<std::size_t>((i + j) % joiners.size())];
                // Parts 2, 5, 8 and so on up to 20 carry no word: 7 of the 21.
                if (j % 3 == 2) {
                    text += ",0";
                } else {
                    text += ',';
                    // The list number runs from 1 to 4 and shifts with i, so neighbouring
                    // templates pair the same slot with different lists.
                    text += std::to_string((i + j) % 4 + 1);
                    text += ',';
                    text += std::to_string(j % 5 + 1);
                }
            }
            text += "\r\n";
        }
        // A line of zero parts follows the last template.
        text += "0\r\n";
        write_sjis((folder / mofu::NewsData::template_file).string(), text);

        // A generator the loader refuses, or reads short, would make the figures meaningless.
        auto data = std::make_unique<mofu::NewsData>();
        mofu::load_news(*data, mofu::testing::path_of(folder));
        // Both figures are compared as last indexes, not counts: 1025 words have to give 1024.
        if (data->msg_num() != mofu::NewsData::template_capacity - 1
            || data->word_max(3) != mofu::NewsData::words_per_list - 1)
            throw std::runtime_error("the generated data is not the largest the loader takes");
    }
    // Declared before folder, which refers to its path. It is already built when the constructor
    // body throws, so its destructor still runs then.
    mofu::testing::TempFolder temp;
    std::filesystem::path const& folder = temp.path;
};

// Set 0 is the sample; any other number means the generated data.
std::filesystem::path folder_of(std::int64_t set)
{
    if (set == 0)
        return MOFUNEWS_SAMPLE_DIR;
    // Built on the first request and kept until exit. The library may call a benchmark function
    // several times to settle its iteration count, and those calls share this one folder.
    static LargestData const largest;
    return largest.folder;
}

// Decode and bytes_in both take their files from here, so the bytes decoded and the bytes reported
// stay in step.
std::vector<std::string> data_files()
{
    std::vector<std::string> names(mofu::NewsData::word_files.begin(), mofu::NewsData::word_files.end());
    names.emplace_back(mofu::NewsData::template_file);
    return names;
}

// Counts the CP932 bytes on disk, not the decoded text, so Load and Decode report throughput on
// the same scale.
std::int64_t bytes_in(std::filesystem::path const& folder)
{
    std::int64_t total = 0;
    for (auto const& name : data_files())
        total += static_cast<std::int64_t>(std::filesystem::file_size(folder / name));
    return total;
}

void label(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "sample" : "largest"); }

void Load(benchmark::State& state)
{
    // Fetched before the loop, so generating the largest set is not timed.
    auto const folder = folder_of(state.range(0));
    for (auto _ : state) {
        // A fresh table each time, as at start-up: reused strings would hide their allocations.
        auto data = std::make_unique<mofu::NewsData>();
        // Freeing the table at the end of each pass is timed too, along with the load.
        mofu::load_news(*data, mofu::testing::path_of(folder));
        benchmark::DoNotOptimize(data->msg_num());
    }
    state.SetBytesProcessed(state.iterations() * bytes_in(folder));
    label(state);
}

void Decode(benchmark::State& state)
{
    auto const folder = folder_of(state.range(0));
    auto const names = data_files();
    // Both buffers are made once, outside the timing. A file has to fit in the 1 MiB input buffer,
    // since a single fread fills it; the output has three bytes for each of those.
    std::vector<char> bytes(1 << 20);
    std::string text(3 << 20, '\0');
    for (auto _ : state) {
        for (auto const& name : names) {
            std::FILE* file = std::fopen((folder / name).c_str(), "rb");
            // Opened anew for each file, so the cost of setting up the converter is part of the
            // measured floor.
            iconv_t const cd = iconv_open("UTF-8", "CP932");
            if (file == nullptr || cd == reinterpret_cast<iconv_t>(-1))
                throw std::runtime_error("cannot open " + name);
            std::size_t in_left = std::fread(bytes.data(), 1, bytes.size(), file);
            char* in = bytes.data();
            char* out = text.data();
            std::size_t out_left = text.size();
            // iconv moves in and out along as it works, which is why they are set back to the
            // buffers' starts for each file.
            if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1))
                throw std::runtime_error("cannot decode " + name);
            benchmark::DoNotOptimize(out);
            iconv_close(cd);
            std::fclose(file);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes_in(folder));
    label(state);
}

// One headline as a tick composes it, the copy into the label's caption included.
void Compose(benchmark::State& state)
{
    // Loading happens before the loop, so the figure covers composing alone.
    auto const news = std::make_unique<mofu::NewsData>();
    mofu::load_news(*news, mofu::testing::path_of(folder_of(state.range(0))));
    mofu::ClockRandom random;
    // The seed differs from run to run, so the headlines do too, and the average length can shift
    // a little.
    random.seed_from_clock();
    mofu::HeadlineComposer composer;
    std::string caption;
    std::int64_t characters = 0;
    for (auto _ : state) {
        caption = composer.compose(*news, random);
        benchmark::DoNotOptimize(caption.data());
        characters += static_cast<std::int64_t>(caption.size());
    }
    state.SetItemsProcessed(state.iterations());
    // The mean caption length, in bytes because size() counts bytes: 3000 over 100 iterations
    // gives 30. It helps tell a slower composer from longer headlines.
    state.counters["bytes_per_headline"]
        = benchmark::Counter(static_cast<double>(characters) / static_cast<double>(state.iterations()));
    label(state);
}

}

// Arg is the set number that folder_of and label read: 1 for the largest, 0 for the sample.
BENCHMARK(Load)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Decode)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
// Shown in nanoseconds because one iteration is a single headline, not a whole data set.
BENCHMARK(Compose)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
