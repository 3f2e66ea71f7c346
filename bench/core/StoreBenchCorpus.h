#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/model/ClipRecord.h"

namespace vd::bench {

// Made-up words drawn with a Zipf-like skew, so that a few words are
// everywhere and most are rare, as in real text; clips mix short and long
// text, code and links.
class Corpus {
 public:
  Corpus() : rng_(20261221) {
    // The most used words of English first, so the index sees the trigram
    // spread of real text; then a long tail of made-up names and terms.
    static const char* common =
        "the of and to in is you that it he was for on are as with his they at be this have from "
        "or one had by word but not what all were we when your can said there use an each which "
        "she do how their if will up other about out many then them these so some her would make "
        "like him into time has look two more write go see number no way could people my than "
        "first water been call who oil its now find long down day did get come made may part "
        "over new sound take only little work know place year live me back give most very after "
        "thing our just name good sentence man think say great where help through much before "
        "line right too mean old any same tell boy follow came want show also around form three "
        "small set put end does another well large must big even such because turn here why ask "
        "went men read need land different home us move try kind hand picture again change off "
        "play spell air away animal house point page letter mother answer found study still learn "
        "should world high every near add food between own below country plant last school father "
        "keep tree never start city earth eye light thought head under story saw left few while "
        "along might close something seem next hard open example begin life always those both "
        "paper together got group often run important until children side feet car mile night "
        "walk white sea began grow took river four carry state once book hear stop without second "
        "later miss idea enough eat face watch far really almost let above girl sometimes mountain "
        "cut young talk soon list song being leave family meeting report invoice server deploy "
        "config password account update version release branch commit merge review schedule "
        "project budget client contract monday tuesday thursday friday morning office address "
        "phone email ticket issue feature payment order delivery shipping customer support";
    for (const char* p = common; *p;) {
      const char* e = std::strchr(p, ' ');
      if (!e) e = p + std::strlen(p);
      words_.emplace_back(p, e);
      p = *e ? e + 1 : e;
    }
    static const char letters[] = "eeeeeeeeeeeettttttttttaaaaaaaaooooooooiiiiiiinnnnnnnsssssshhhhhh"
                                  "rrrrrrddddlllluuucccmmmwwffggyyppbbvkjxqz";
    std::uniform_int_distribution<int> pick(0, int(std::strlen(letters)) - 1);
    std::geometric_distribution<int> extra(0.3);
    while (words_.size() < 20000) {
      std::string w;
      for (int n = 3 + std::min(extra(rng_), 9); n > 0; --n) w += letters[pick(rng_)];
      words_.push_back(w);
    }
  }

  const std::string& word() {
    // Rank r with probability about 1/r.
    std::uniform_real_distribution<double> u(0, std::log(double(words_.size())));
    const auto rank = static_cast<std::size_t>(std::exp(u(rng_))) - 1;
    return words_[std::min(rank, words_.size() - 1)];
  }

  std::string sentence(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
      if (i) s += (i % 11 == 0) ? ". " : " ";
      s += word();
    }
    return s;
  }

  ClipRecord clip(std::int64_t i) {
    static const char* apps[][2] = {{"org.gnome.TextEditor", "Text Editor"},
                                    {"firefox", "Firefox"},
                                    {"code", "Code"},
                                    {"org.gnome.Terminal", "Terminal"},
                                    {"thunderbird", "Thunderbird"},
                                    {"libreoffice-writer", "LibreOffice Writer"}};
    ClipRecord r;
    r.created = 1.7e9 + double(i);
    const auto& app = apps[rng_() % std::size(apps)];
    r.sourceApp = app[0];
    r.sourceName = app[1];
    const int roll = int(rng_() % 100);
    if (roll < 55) {
      r.kind = ClipKind::text;
      r.text = sentence(3 + int(rng_() % 10));
    } else if (roll < 70) {
      r.kind = ClipKind::text;
      r.text = sentence(50 + int(rng_() % 250));
    } else if (roll < 85) {
      r.kind = ClipKind::code;
      for (int line = 2 + int(rng_() % 12); line > 0; --line) {
        r.text += "  auto " + word() + " = " + word() + "(" + word() + ", " +
                  std::to_string(rng_() % 100) + ");\n";
      }
    } else {
      r.kind = ClipKind::url;
      r.text = "https://" + word() + ".example.org/" + word() + "/" + word() +
               "?id=" + std::to_string(rng_() % 100000);
    }
    if (rng_() % 10 == 0) r.tags = {word()};
    // A new, unique part keeps most clips distinct, as copies are.
    if (r.kind == ClipKind::text) r.text += " " + std::to_string(i);
    return r;
  }

  // Search terms of 3 to 10 characters, common and rare.
  std::vector<std::string> terms(std::size_t n) {
    std::vector<std::string> out;
    while (out.size() < n) {
      std::string w = word();
      if (w.size() > 10) w.resize(10);
      if (w.size() >= 3) out.push_back(w);
    }
    return out;
  }

  std::vector<std::string> shortTerms(std::size_t n) {
    std::vector<std::string> out;
    while (out.size() < n) out.push_back(word().substr(0, 2));
    return out;
  }

 private:
  std::mt19937_64 rng_;
  std::vector<std::string> words_;
};

}  // namespace vd::bench
