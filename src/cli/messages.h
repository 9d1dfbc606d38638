// The texts the console and the command line show.
//
// The console speaks code page 932 (Shift_JIS), or UTF-8 on a terminal that
// speaks it. The Japanese texts below are therefore spelled both as CP932
// byte strings and in UTF-8; the comment beside each gives its reading.
// Check the first with: printf '%s' "..." | iconv -f CP932 -t UTF-8
// A literal is split after a \x escape wherever the next character is a hex
// digit, so that the escape does not swallow it. Failures are plain ASCII.
#ifndef NOTAVO_CLI_MESSAGES_H_
#define NOTAVO_CLI_MESSAGES_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace notavo::messages {

// A text of the console in both of its code pages: code page 932, and UTF-8
// for a terminal that speaks it.
struct ConsoleText {
  std::string_view cp932;
  std::string_view utf8;
};
// "key= %d\n"
inline constexpr std::string_view kKeyValue = "key= ";
// "オプション key指定が 0 です\n" (option: the key given is 0)
inline constexpr ConsoleText kKeyIsZero{
    "\x83I\x83v\x83V\x83\x87\x83\x93 key\x8ew\x92\xe8\x82\xaa 0 \x82\xc5\x82\xb7\n",
    "オプション key指定が 0 です\n"};
// "%d MIDIファイル %s\n" (argument position, "MIDI file", the name)
inline constexpr ConsoleText kFileArgumentLabel{
    " MIDI\x83t\x83@\x83"
    "C\x83\x8b ",
    " MIDIファイル "};
// Usage, in four texts.
// "\nnotavo test版\n\n" (notavo, test edition)
inline constexpr ConsoleText kUsage1{"\nnotavo test\x94\xc5\n\n", "\nnotavo test版\n\n"};
// "(-key 数値) ファイル名(.musicxml)\n\n" ((-key number) file name(.musicxml))
inline constexpr ConsoleText kUsage2{
    "(-key \x90\x94\x92l) \x83t\x83@\x83"
    "C\x83\x8b\x96\xbc(.musicxml)\n\n",
    "(-key 数値) ファイル名(.musicxml)\n\n"};
// "※コマンドラインの最後に、musicxmlファイルを指定します\n"
// (name the musicxml file at the end of the command line)
inline constexpr ConsoleText kUsage3{
    "\x81\xa6\x83R\x83}\x83\x93\x83h\x83\x89\x83"
    "C\x83\x93\x82\xcc\x8d\xc5\x8c\xe3\x82\xc9\x81"
    "Amusicxml\x83t\x83@\x83"
    "C\x83\x8b\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb7\n",
    "※コマンドラインの最後に、musicxmlファイルを指定します\n"};
// "-key オプションなしに起動すると、プロンプト内で、数値を入力します\n"
// (started without -key, you type the number at a prompt)
inline constexpr ConsoleText kUsage4{
    "-key \x83I\x83v\x83V\x83\x87\x83\x93\x82\xc8\x82\xb5\x82\xc9\x8bN\x93\xae\x82\xb7\x82\xe9"
    "\x82\xc6\x81"
    "A\x83v\x83\x8d\x83\x93\x83v\x83g\x93\xe0\x82\xc5\x81"
    "A\x90\x94\x92l\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xdc\x82\xb7\n",
    "-key オプションなしに起動すると、プロンプト内で、数値を入力します\n"};
// "key指定 (-12～12) " (key setting, -12 to 12), no line feed: the answer is
// typed on the same line. The wave sign is CP932 81 60.
inline constexpr ConsoleText kPrompt{"key\x8ew\x92\xe8 (-12\x81`12) ", "key指定 (-12～12) "};
// "filename1 確認 %s\n" (filename1 check)
inline constexpr ConsoleText kInputNameLabel{
    "filename1 \x8am\x94"
    "F ",
    "filename1 確認 "};
// "filenameo1=%s\n"
inline constexpr std::string_view kBaseNameLabel = "filenameo1=";
// "生成 %s\n" (create)
inline constexpr ConsoleText kOutputNameLabel{"\x90\xb6\x90\xac ", "生成 "};
inline constexpr std::string_view kProgramName = "notavo";
// What -h adds to the usage text: every choice, with an example.
inline constexpr std::string_view kNulOnlyWithList = "goes with -list only (notavo -list -0 choir)";
inline constexpr std::string_view kNoScoreNamed = "no score file named on the command line";
inline constexpr std::string_view kNotAScoreName =
    "not a score name: a score name ends in .musicxml, .xml or .mxl";
inline constexpr std::string_view kNoAmountGiven =
    "end of input before a transposition amount was given";
inline constexpr std::string_view kConsoleWriteFailed = "cannot write to the console";
inline constexpr std::string_view kOutOfMemory = "out of memory";
inline constexpr std::string_view kNotATonic =
    "not a note name: a letter from A to G, then # or b at most twice, a + or - before it for "
    "up or down (-to Eb, -to +Eb)";
inline constexpr std::string_view kToNeedsAName = "a note name must follow (-to Eb)";
inline constexpr std::string_view kKeyAndTo = "-key and -to cannot be given together";
inline constexpr std::string_view kNotAnInterval =
    "not an interval name: a sign, a quality (P M m A d) and a number, as M3, -P5, d4, m10";
inline constexpr std::string_view kByNeedsAName = "an interval name must follow (-by M3)";
inline constexpr std::string_view kByAndKeyOrTo = "-by cannot be given with -key or -to";
inline constexpr std::string_view kDiatonicNeedsSteps =
    "a number of letter steps other than 0 must follow (-diatonic 2, -diatonic -3)";
inline constexpr std::string_view kDiatonicAndOthers =
    "-diatonic cannot be given with -key, -to, -by, -concert or -written";
inline constexpr std::string_view kConcertAndWritten =
    "-concert and -written cannot be given together";
inline constexpr std::string_view kNoScoreHasTheParts =
    "no score of the run has the parts asked for";
inline constexpr std::string_view kPartAndConcert =
    "-concert and -written turn a whole score: they cannot be given with -part (to write one "
    "part at another pitch, use -for)";
inline constexpr std::string_view kJobsNeedANumber =
    "a number of scores to transpose at once, from 1 to 256, must follow (-j 2)";
inline constexpr std::string_view kOutputFolderNeedsAName =
    "a folder for the outputs must follow (-o transposed)";
inline constexpr std::string_view kOutputFolderHoldsScores =
    "the output folder lies in a folder named and holds scores of its own, which the run would "
    "leave out: name a folder of its own for the outputs";
inline constexpr std::string_view kLinkToNothing =
    "warning: a link that leads to no file, passed over";
inline constexpr std::string_view kNoScoreInFolder =
    "no score below this folder (.musicxml, .xml or .mxl)";
inline constexpr std::string_view kStandardInputClosed =
    "standard input is closed: there is no score to read";
inline constexpr std::string_view kStandardOutputClosed =
    "standard output is closed: the score would be lost";
inline constexpr std::string_view kStandardInputOnce = "standard input can be named only once";
inline constexpr std::string_view kStandardInputHoldsTheScore =
    "standard input holds the score: give the amount with -key (or -to, -by, -diatonic)";
inline constexpr std::string_view kFitAndOthers =
    "-fit chooses the amount: it cannot be given with -key, -to, -by, -diatonic, -concert or "
    "-written";
inline constexpr std::string_view kFitNeedsARange =
    "a range or a voice or instrument must follow (-fit A3-E5, -fit alto, -fit tenor-sax)";
inline constexpr std::string_view kNotARange =
    "not a range, voice or instrument: two notes with octaves, the lower first (-fit A3-E5, "
    "-fit Bb2-F4), or a name of the table (-fit alto; notavo -h lists them)";
inline constexpr std::string_view kForAndOthers =
    "-for keeps the part's sound: it cannot be given with -key, -to, -by, -diatonic, -concert or "
    "-written (-fit moves the score first)";
inline constexpr std::string_view kForNeedsAName =
    "an instrument must follow (-for clarinet, -for alto-sax, -for \"horn in F\")";
inline constexpr std::string_view kNotAnInstrument =
    "not an instrument of the table (notavo -h lists them: clarinet, alto-sax, horn...)";
inline constexpr std::string_view kMelodyOnlyWithFit =
    "goes with -fit only (notavo -fit alto -melody Voice song.musicxml)";
inline constexpr std::string_view kMelodyNeedsAName =
    "a part's id, name or abbreviation must follow (-melody Voice)";
inline constexpr std::string_view kJsonOnlyWithRange =
    "goes with -range only (notavo -range -json song.musicxml)";
inline constexpr std::string_view kPartNeedsAName =
    "a part's id, name or abbreviation must follow (-part P2, -part Clarinet)";

// What a score name that looks like a mistyped option adds to its refusal.
inline std::string didYouMean(std::string_view option) {
  return "; did you mean " + std::string(option) + "?";
}

// The last line of a run of many scores, on standard error: "notavo: 2000
// scores: 1998 transposed, 2 failed, 3 skipped, 137.5 MB in 3.2 s", with
// "1 other failure" before the size where there are such.
inline std::string runSummary(std::size_t scores, std::size_t transposed, std::size_t failed,
                              std::size_t skipped, std::size_t otherFailures, std::uint64_t bytes,
                              double seconds) {
  std::string line = "notavo: " + std::to_string(scores) +
                     " scores: " + std::to_string(transposed) + " transposed, " +
                     std::to_string(failed) + " failed, " + std::to_string(skipped) + " skipped, ";
  // Failures that cost no one score: a folder that cannot be read, a name
  // that is no score's.
  if (otherFailures > 0) {
    line += std::to_string(otherFailures) +
            (otherFailures == 1 ? " other failure, " : " other failures, ");
  }
  char tail[64];
  std::snprintf(tail, sizeof tail, "%.1f MB in %.2f s\n", static_cast<double>(bytes) / 1e6,
                seconds);
  return line + tail;
}

// An output folder that cannot be made, for `reason`, and the number of
// scores whose outputs would have gone into it.
inline std::string cannotMakeOutputFolder(std::string_view reason, std::size_t scores) {
  std::string text("cannot make the output folder: ");
  text.append(reason).append("; ").append(std::to_string(scores));
  return text + (scores == 1 ? " score not transposed" : " scores not transposed");
}

// A score whose output another score of the same run writes too.
inline std::string outputOfAnother(std::string_view output) {
  std::string text("its output ");
  text.append(output).append(" is written by another score of this run");
  return text;
}

// A score whose output would replace another score of the same run.
inline std::string outputIsAnInput(std::string_view output) {
  std::string text("its output ");
  text.append(output).append(" is another score of this run, which it would replace");
  return text;
}

}  // namespace notavo::messages

#endif  // NOTAVO_CLI_MESSAGES_H_
