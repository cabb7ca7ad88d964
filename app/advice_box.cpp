#include "app/advice_box.h"

#include <array>
#include <optional>
#include <vector>

namespace app {

namespace {

// One advice line and its French. "{0}" to "{9}" stand for the details of
// a line (a path, a port, a user, the system's reason), which the French
// carries over; a number used twice in a line stands for the same text
// both times.
struct Translation {
  std::string english;
  std::string french;
};

// Lines of the drivers that speak of the same things in the same words.
const std::string kLoadModule =
    "load your card's kernel module (sudo modprobe tnt4882 for NI's PCI cards, ni_usb_gpib for NI's USB adapters)";
const std::string kChargerModule =
    "charger le module du noyau de la carte (sudo modprobe tnt4882 pour les cartes PCI de NI, ni_usb_gpib pour "
    "ses adaptateurs USB)";
const std::string kUdevRule =
    "linux-gpib's udev rule (KERNEL==\"gpib[0-9]*\", MODE=\"0660\", GROUP=\"gpib\" in "
    "/etc/udev/rules.d/98-gpib-generic.rules, then sudo udevadm trigger)";
const std::string kRegleUdev =
    "la règle udev de linux-gpib (KERNEL==\"gpib[0-9]*\", MODE=\"0660\", GROUP=\"gpib\" dans "
    "/etc/udev/rules.d/98-gpib-generic.rules, puis sudo udevadm trigger)";
const std::string kConfigureBoard = "run sudo gpib_config --minor 0";
const std::string kConfigurerCarte = "lancer sudo gpib_config --minor 0";
const std::string kLogInAgain = "log out and log in again";
const std::string kRouvrirSession = "fermer la session et la rouvrir";

// A gateway's name in GPIB_VXI11 or in a settings file that names none.
const std::string kVariableNamesNoGateway = "GPIB_VXI11 names no LAN/GPIB gateway: ";
const std::string kVariableNeNommeAucunePasserelle = "GPIB_VXI11 ne nomme aucune passerelle LAN/GPIB : ";
const std::string kFileNamesNoGateway = "vxi11 = in the settings file names no LAN/GPIB gateway: ";
const std::string kFichierNeNommeAucunePasserelle =
    "Le réglage vxi11 = du fichier de réglages ne nomme aucune passerelle LAN/GPIB : ";
const std::string kNotVisaForm =
    "'{0}' is not a gateway's interface in VISA's form: TCPIP::HOST::INTERFACE::INTFC, such as "
    "TCPIP::192.168.1.50::gpib0::INTFC";
const std::string kPasFormeVisa =
    "'{0}' n'est pas l'interface d'une passerelle sous la forme de VISA : TCPIP::HÔTE::INTERFACE::INTFC, par "
    "exemple TCPIP::192.168.1.50::gpib0::INTFC";
const std::string kNoGatewayNamed = "no gateway is named";
const std::string kAucunePasserelleNommee = "aucune passerelle n'est nommée";
const std::string kNoInterface = "'{0}' names no interface after '/': write HOST/gpib0, or HOST/hpib for an E2050A";
const std::string kAucuneInterface =
    "'{0}' ne nomme aucune interface après '/' : écrire HÔTE/gpib0, ou HÔTE/hpib pour un E2050A";
const std::string kNoHost =
    "'{0}' names no gateway: write its host name or IP address, then /INTERFACE if it is not gpib0";
const std::string kAucunHote =
    "'{0}' ne nomme aucune passerelle : écrire son nom d'hôte ou son adresse IP, puis /INTERFACE si ce n'est pas "
    "gpib0";
const std::string kCorrectIt = "; correct it, then try again.";
const std::string kLeCorriger = " ; le corriger, puis recommencer.";
const std::string kCheckRecorderOnGateway =
    "check that the recorder is on, cabled to the gateway, and set to that address.";
const std::string kVerifierEnregistreurPasserelle =
    "vérifier que l'enregistreur est allumé, relié à la passerelle par son câble GPIB, et réglé sur cette adresse.";
const std::string kTryWhenOver = "try again when its transfer is over.";
const std::string kRecommencerQuandFini = "recommencer quand son transfert sera terminé.";

const std::vector<Translation>& Translations() {
  static const std::vector<Translation> table = {
      // The program's own lines, from the status alone.
      {"No instrument answers at GPIB address 14: check that the Nicolet 2081 is switched on, set to address 14, "
       "and that the GPIB cable is plugged in at both ends.",
       "Aucun instrument ne répond à l'adresse GPIB 14 : vérifier que le Nicolet 2081 est allumé, réglé sur "
       "l'adresse 14, et que le câble GPIB est branché aux deux bouts."},
      {"There is no GPIB board 0: check that the card is in place and that the GPIB configuration declares it as "
       "board 0 (minor = 0 in gpib.conf), then run sudo gpib_config --minor 0.",
       "Il n'y a pas de carte GPIB 0 : vérifier que la carte est en place et que la configuration GPIB la déclare "
       "comme carte 0 (minor = 0 dans gpib.conf), puis lancer sudo gpib_config --minor 0."},
      {"There is no GPIB board 0: check that the card is in place and that the configuration utility of its driver "
       "(NI MAX for a National Instruments card) lists it as GPIB0, then try again.",
       "Il n'y a pas de carte GPIB 0 : vérifier que la carte est en place et que l'utilitaire de configuration de "
       "son pilote (NI MAX pour une carte National Instruments) la montre comme GPIB0, puis recommencer."},

      // The Linux adapter: which driver it could load.
      {"No GPIB driver is installed: install {0} or {1}, or set GPIB_PROLOGIX to the port of a Prologix-compatible "
       "adapter, then try again.",
       "Aucun pilote GPIB n'est installé : installer {0} ou {1}, ou régler GPIB_PROLOGIX sur le port d'un "
       "adaptateur compatible Prologix, puis recommencer."},
      {"GPIB_ADAPTER_BACKEND={0} allows only {1}, which cannot be loaded, while {2} is installed: unset "
       "GPIB_ADAPTER_BACKEND (or set it to {3}), then try again.",
       "GPIB_ADAPTER_BACKEND={0} n'autorise que {1}, qui ne peut pas être chargé, alors que {2} est installé : "
       "retirer GPIB_ADAPTER_BACKEND (ou le régler sur {3}), puis recommencer."},
      {"Set GPIB_PROLOGIX to the adapter's port (/dev/ttyUSB0, or HOST:1234 for a GPIB-ETHERNET), or plug it in, "
       "then try again.",
       "Régler GPIB_PROLOGIX sur le port de l'adaptateur (/dev/ttyUSB0, ou HÔTE:1234 pour un GPIB-ETHERNET), ou "
       "brancher l'adaptateur, puis recommencer."},

      // The Linux adapter: what it found on the machine behind linux-gpib.
      {"linux-gpib cannot read {0}, which IB_CONFIG names ({1}): put its configuration file there or unset "
       "IB_CONFIG.",
       "linux-gpib ne peut pas lire {0}, que nomme IB_CONFIG ({1}) : y mettre son fichier de configuration, ou "
       "retirer IB_CONFIG."},
      {"linux-gpib finds no configuration file: write one as /etc/gpib.conf (linux-gpib from a distribution's "
       "package) or /usr/local/etc/gpib.conf (built from source), or name it in IB_CONFIG; it declares the card as "
       "board 0 (minor = 0), see gpib.conf(5).",
       "linux-gpib ne trouve aucun fichier de configuration : en écrire un, /etc/gpib.conf (linux-gpib installé "
       "par un paquet de la distribution) ou /usr/local/etc/gpib.conf (compilé depuis ses sources), ou le nommer "
       "dans IB_CONFIG ; il déclare la carte comme carte 0 (minor = 0), voir gpib.conf(5)."},
      {"linux-gpib cannot read its configuration file {0} ({1}): let every user read it (sudo chmod a+r {0}).",
       "linux-gpib ne peut pas lire son fichier de configuration {0} ({1}) : le rendre lisible par tous "
       "(sudo chmod a+r {0})."},
      {"linux-gpib looks for its configuration file in {0}, but it is in {1}: copy it there (sudo cp {1} {0}) or "
       "set IB_CONFIG={1}.",
       "linux-gpib cherche son fichier de configuration dans {0}, mais il est dans {1} : l'y copier "
       "(sudo cp {1} {0}) ou régler IB_CONFIG={1}."},
      {"linux-gpib refused its configuration file {0} (the lines it printed above say where): correct it, see "
       "gpib.conf(5).",
       "linux-gpib a refusé son fichier de configuration {0} (ses lignes sur la sortie d'erreur disent où) : le "
       "corriger, voir gpib.conf(5)."},
      {"{0} declares no board 0: give the card's interface section minor = 0 (see gpib.conf(5)), then " +
           kConfigureBoard + ".",
       "{0} ne déclare pas de carte 0 : donner minor = 0 à la section interface de la carte (voir gpib.conf(5)), "
       "puis " +
           kConfigurerCarte + "."},
      {"Permission denied on /dev/gpib0: {0} was added to its group {1} after this session began: " + kLogInAgain + ".",
       "Accès refusé à /dev/gpib0 : {0} a été ajouté à son groupe {1} après l'ouverture de cette session : " +
           kRouvrirSession + "."},
      {"Permission denied on /dev/gpib0, which belongs to the group {0}: add {1} to it (sudo adduser {1} {0}), "
       "then " +
           kLogInAgain + ".",
       "Accès refusé à /dev/gpib0, qui appartient au groupe {0} : y ajouter {1} (sudo adduser {1} {0}), puis " +
           kRouvrirSession + "."},
      {"Permission denied on /dev/gpib0, which belongs to the group {0} with mode {1}: give the group gpib the "
       "device with " +
           kUdevRule + ", add {2} to it (sudo adduser {2} gpib), then " + kLogInAgain + ".",
       "Accès refusé à /dev/gpib0, qui appartient au groupe {0} avec les droits {1} : donner le périphérique au "
       "groupe gpib par " +
           kRegleUdev + ", y ajouter {2} (sudo adduser {2} gpib), puis " + kRouvrirSession + "."},
      {"Permission denied on /dev/gpib0, which belongs to the group {0} with mode {1}: make a group gpib (sudo "
       "groupadd gpib), give it the device with " +
           kUdevRule + ", add {2} to it (sudo adduser {2} gpib), then " + kLogInAgain + ".",
       "Accès refusé à /dev/gpib0, qui appartient au groupe {0} avec les droits {1} : créer un groupe gpib (sudo "
       "groupadd gpib), lui donner le périphérique par " +
           kRegleUdev + ", y ajouter {2} (sudo adduser {2} gpib), puis " + kRouvrirSession + "."},
      {"/dev/gpib0 is missing: no GPIB kernel driver is loaded (/proc/devices has no gpib entry); " + kLoadModule +
           ", then " + kConfigureBoard + ".",
       "/dev/gpib0 manque : aucun pilote GPIB du noyau n'est chargé (/proc/devices n'a pas d'entrée gpib) ; " +
           kChargerModule + ", puis " + kConfigurerCarte + "."},
      {"/dev/gpib0 is missing although the GPIB kernel driver is loaded: make udev create it (sudo udevadm "
       "trigger), then " +
           kConfigureBoard + ".",
       "/dev/gpib0 manque alors que le pilote GPIB du noyau est chargé : le faire créer par udev (sudo udevadm "
       "trigger), puis " +
           kConfigurerCarte + "."},
      {"GPIB board 0 (/dev/gpib0) opens, but linux-gpib has not set it up: " + kConfigureBoard +
           " (after every start of the machine, once the card's module is loaded).",
       "La carte GPIB 0 (/dev/gpib0) s'ouvre, mais linux-gpib ne l'a pas mise en service : " + kConfigurerCarte +
           " (à chaque démarrage de la machine, une fois le module de la carte chargé)."},
      {"/dev/gpib0 is there, but no GPIB kernel driver answers behind it ({0}): " + kLoadModule + ", then " +
           kConfigureBoard + ".",
       "/dev/gpib0 est là, mais aucun pilote GPIB du noyau ne répond derrière ({0}) : " + kChargerModule + ", puis " +
           kConfigurerCarte + "."},
      {"/dev/gpib0 cannot be opened ({0}).", "/dev/gpib0 ne peut pas être ouvert ({0})."},
      {"NI-488.2 for Linux cannot use GPIB board 0: see whether NI's own tools find the card (gpibexplorer should "
       "list it as GPIB0; nipcibrd lists NI's PCI cards) and whether NI's kernel drivers are installed for the "
       "running kernel, then try again.",
       "NI-488.2 pour Linux ne peut pas utiliser la carte GPIB 0 : voir si les outils de NI trouvent la carte "
       "(gpibexplorer doit la montrer comme GPIB0 ; nipcibrd liste les cartes PCI de NI) et si les pilotes de NI "
       "sont installés pour le noyau en marche, puis recommencer."},

      // A Prologix-compatible controller (Prologix, AR488): its port or
      // its address, then the controller itself. These lines name the port
      // first and end without a full stop; the box's sentence has both.
      {"{0} does not exist: plug in the GPIB adapter, or name its port in GPIB_PROLOGIX (USB adapters are listed "
       "under /dev/serial/by-id/)",
       "{0} n'existe pas : brancher l'adaptateur GPIB, ou nommer son port dans GPIB_PROLOGIX (les adaptateurs USB "
       "sont listés sous /dev/serial/by-id/)."},
      {"{0} does not exist: plug in the GPIB adapter, and look up its port under Ports (COM & LPT) in the Device "
       "Manager",
       "{0} n'existe pas : brancher l'adaptateur GPIB, et chercher son port sous Ports (COM et LPT) dans le "
       "Gestionnaire de périphériques."},
      {"permission denied on {0}, which only root may open: have a udev rule give it to the group dialout, then "
       "add your user to that group",
       "Accès refusé à {0}, que seul root peut ouvrir : le faire donner au groupe dialout par une règle udev, puis "
       "ajouter votre utilisateur à ce groupe."},
      {"permission denied on {0}: add your user to the group {1} (sudo adduser $USER {1}), then " + kLogInAgain,
       "Accès refusé à {0} : ajouter votre utilisateur au groupe {1} (sudo adduser $USER {1}), puis " +
           kRouvrirSession + "."},
      {"{0} is in use by another program: close it (a serial terminal, another copy of this program) and try again",
       "{0} est utilisé par un autre programme : fermer celui-ci (un terminal série, une autre copie de ce "
       "programme) et recommencer."},
      // On Linux the programs holding the port are named, with their process.
      {"{0} is in use by another program ({1}): close it (a serial terminal, another copy of this program) and try "
       "again",
       "{0} est utilisé par un autre programme ({1}) : fermer celui-ci (un terminal série, une autre copie de ce "
       "programme) et recommencer."},
      {"{0} is in use by another program ({1}): ModemManager tries every new serial port for a few seconds after "
       "it is plugged in: wait, then try again",
       "{0} est utilisé par un autre programme ({1}) : ModemManager essaie chaque nouveau port série pendant "
       "quelques secondes après son branchement : attendre, puis recommencer."},
      {"{0} does not exist: brltty is running, and on Ubuntu and Mint it takes the CH340 USB serial chip of many "
       "adapters for a Braille display: remove it (sudo apt remove brltty), then plug the GPIB adapter in again",
       "{0} n'existe pas : brltty est en marche, et sous Ubuntu et Mint il prend la puce série USB CH340 de "
       "nombreux adaptateurs pour un afficheur braille : le désinstaller (sudo apt remove brltty), puis rebrancher "
       "l'adaptateur GPIB."},
      {"{0} has no device behind it: plug the GPIB adapter in again",
       "{0} n'a aucun appareil derrière lui : rebrancher l'adaptateur GPIB."},
      {"{0} cannot be opened ({1}): check the name of the GPIB adapter's port",
       "{0} ne peut pas être ouvert ({1}) : vérifier le nom du port de l'adaptateur GPIB."},
      {"{0} is not a serial port: name the port of the GPIB adapter",
       "{0} n'est pas un port série : nommer le port de l'adaptateur GPIB."},
      {"{0} went away ({1}): check that the GPIB adapter is plugged in, then try again",
       "{0} a disparu ({1}) : vérifier que l'adaptateur GPIB est branché, puis recommencer."},
      {"{0} does not take what is sent to it: unplug the adapter, plug it in again and try again",
       "{0} ne prend pas ce qui lui est envoyé : débrancher l'adaptateur, le rebrancher et recommencer."},
      {"{0} does not take what is sent to it: check the network, then try again",
       "{0} ne prend pas ce qui lui est envoyé : vérifier le réseau, puis recommencer."},
      {"the connection to {0} was lost: the network between this computer and the controller stopped carrying "
       "it ({1}): check the cable, the WiFi or the Bluetooth link, that the controller is on, then try again",
       "La connexion à {0} a été perdue : le réseau entre cet ordinateur et le contrôleur a cessé de la porter "
       "({1}) : vérifier le câble, le WiFi ou la liaison Bluetooth, et que le contrôleur est allumé, puis "
       "recommencer."},
      {"the connection to {0} was lost ({1}): check that the GPIB-ETHERNET controller is on and on the network, "
       "then try again",
       "La connexion à {0} a été perdue ({1}) : vérifier que le contrôleur GPIB-ETHERNET est allumé et sur le "
       "réseau, puis recommencer."},
      {"{0} refuses the connection: check that it is a Prologix GPIB-ETHERNET controller (port 1234) and that no "
       "other program is connected to it",
       "{0} refuse la connexion : vérifier que c'est un contrôleur Prologix GPIB-ETHERNET (port 1234) et "
       "qu'aucun autre programme n'y est connecté."},
      {"{0} cannot be reached ({1}): check that the GPIB-ETHERNET controller is on, on the network, and has this "
       "address",
       "{0} ne peut pas être joint ({1}) : vérifier que le contrôleur GPIB-ETHERNET est allumé, sur le réseau, et "
       "qu'il a cette adresse."},
      {"the address {0} cannot be found ({1}): check the controller's host name, or give its IP address",
       "L'adresse {0} est introuvable ({1}) : vérifier le nom d'hôte du contrôleur, ou donner son adresse IP."},
      {"the network cannot be used (Winsock does not start)",
       "Le réseau ne peut pas être utilisé (Winsock ne démarre pas)."},
      {"{0} answers {1}, not as a Prologix-compatible GPIB controller: name the port of the GPIB adapter instead",
       "{0} répond {1}, mais pas comme un contrôleur GPIB compatible Prologix : nommer plutôt le port de "
       "l'adaptateur GPIB."},
      {"{0} does not answer ++ver: check that it is the Prologix or AR488 GPIB adapter, that it is plugged in and "
       "powered, and for an AR488 that it runs at 115200 baud",
       "{0} ne répond pas à ++ver : vérifier que c'est l'adaptateur GPIB Prologix ou AR488, qu'il est branché et "
       "alimenté, et pour un AR488 qu'il communique à 115200 bauds."},
      {"{0}: the AR488 there runs firmware {1}, which raises EOI after the last byte it writes instead of with it, "
       "so the recorder would never take a command: update the AR488 to version {2} or later",
       "{0} : l'AR488 qui s'y trouve a le micrologiciel {1}, qui signale EOI après le dernier octet écrit au lieu "
       "de le faire avec lui, si bien que l'enregistreur ne prendrait jamais de commande : mettre l'AR488 à jour "
       "en version {2} ou plus récente."},
      {"{0}: the AR488 there runs firmware {1}, which drops CR, LF and ESC from what it writes without EOI, as "
       "here: update the AR488 to version {2} or later",
       "{0} : l'AR488 qui s'y trouve a le micrologiciel {1}, qui retire CR, LF et ESC de ce qu'il écrit sans EOI, "
       "comme ici : mettre l'AR488 à jour en version {2} ou plus récente."},
      {"{0}: the AR488 there stays in verbose mode: send it ++verbose in a terminal, then try again",
       "{0} : l'AR488 qui s'y trouve reste en mode bavard (verbose) : lui envoyer ++verbose depuis un terminal, "
       "puis recommencer."},
      {"{0} stopped answering the GPIB controller's commands: unplug the adapter, plug it in again and try again",
       "{0} ne répond plus aux commandes du contrôleur GPIB : débrancher l'adaptateur, le rebrancher et "
       "recommencer."},
      {"{0} stopped answering the GPIB controller's commands: check that the controller is on and that the network "
       "between it and this computer works (its cable, its WiFi), then try again",
       "{0} ne répond plus aux commandes du contrôleur GPIB : vérifier que le contrôleur est allumé et que le réseau "
       "entre lui et cet ordinateur fonctionne (son câble, son WiFi), puis recommencer."},
      {"{0}: the instrument at GPIB address {1} goes on sending without EOI, and a Prologix or AR488 controller "
       "cannot stop a read: use a GPIB card for it, or have it end what it sends with EOI",
       "{0} : l'instrument à l'adresse GPIB {1} continue d'envoyer sans EOI, et un contrôleur Prologix ou AR488 "
       "ne peut pas arrêter une lecture : utiliser une carte GPIB pour lui, ou lui faire terminer ses envois par "
       "EOI."},
      {"no GPIB adapter port is named: set GPIB_PROLOGIX to it (COM3, or HOST:1234 for a GPIB-ETHERNET), or write "
       "port = COM3 into {0} (or vxi11 = HOST for a LAN/GPIB gateway)",
       "Aucun port d'adaptateur GPIB n'est nommé : le donner dans GPIB_PROLOGIX (COM3, ou HÔTE:1234 pour un "
       "GPIB-ETHERNET), ou écrire port = COM3 dans {0} (ou vxi11 = HÔTE pour une passerelle LAN/GPIB)."},

      // A VXI-11 LAN/GPIB gateway: its name in the settings, reaching it,
      // then what it says of the instrument. The driver names the gateway
      // "the gateway HOST" and starts each line with a capital. Of two lines
      // where one is the other with more inside, the longer comes first.
      {kVariableNamesNoGateway + kNotVisaForm + kCorrectIt,
       kVariableNeNommeAucunePasserelle + kPasFormeVisa + kLeCorriger},
      {kVariableNamesNoGateway + kNoGatewayNamed + kCorrectIt,
       kVariableNeNommeAucunePasserelle + kAucunePasserelleNommee + kLeCorriger},
      {kVariableNamesNoGateway + kNoInterface + kCorrectIt,
       kVariableNeNommeAucunePasserelle + kAucuneInterface + kLeCorriger},
      {kVariableNamesNoGateway + kNoHost + kCorrectIt, kVariableNeNommeAucunePasserelle + kAucunHote + kLeCorriger},
      {kFileNamesNoGateway + kNotVisaForm + kCorrectIt, kFichierNeNommeAucunePasserelle + kPasFormeVisa + kLeCorriger},
      {kFileNamesNoGateway + kNoGatewayNamed + kCorrectIt,
       kFichierNeNommeAucunePasserelle + kAucunePasserelleNommee + kLeCorriger},
      {kFileNamesNoGateway + kNoInterface + kCorrectIt,
       kFichierNeNommeAucunePasserelle + kAucuneInterface + kLeCorriger},
      {kFileNamesNoGateway + kNoHost + kCorrectIt, kFichierNeNommeAucunePasserelle + kAucunHote + kLeCorriger},
      {"GPIB_VXI11_LOCK_WAIT='{0}' is not a number of seconds to wait for another computer's lock" + kCorrectIt,
       "GPIB_VXI11_LOCK_WAIT='{0}' n'est pas un nombre de secondes d'attente du verrou d'un autre ordinateur" +
           kLeCorriger},
      {"The gateway's host name {0} is unknown ({1}): check the name in GPIB_VXI11 or the settings, or give its IP "
       "address.",
       "Le nom d'hôte {0} de la passerelle est inconnu ({1}) : vérifier le nom dans GPIB_VXI11 ou dans les "
       "réglages, ou donner son adresse IP."},
      {"The gateway {0} cannot be reached ({1}): check that it is switched on, on this computer's network, and has "
       "this address.",
       "La passerelle {0} ne peut pas être jointe ({1}) : vérifier qu'elle est allumée, sur le réseau de cet "
       "ordinateur, et qu'elle a cette adresse."},
      {"Nothing answers on port 111 (the portmapper) of {0} ({1}): check that this address is the LAN/GPIB "
       "gateway's, and that it has finished starting.",
       "Rien ne répond sur le port 111 (le portmapper) de {0} ({1}) : vérifier que cette adresse est celle de la "
       "passerelle LAN/GPIB, et qu'elle a fini de démarrer."},
      {"The address {0} answers but offers no VXI-11 service ({1}): check that this address is a LAN/GPIB "
       "gateway's and that its VXI-11 server is on.",
       "L'adresse {0} répond mais n'offre aucun service VXI-11 ({1}) : vérifier que cette adresse est celle d'une passerelle "
       "LAN/GPIB et que son serveur VXI-11 est en marche."},
      {"The gateway {0} refuses the interface name '{1}' ({2}): give the name it uses after a '/', such as "
       "GPIB_VXI11={3}/hpib for an HP E2050A (gpib0 for an E5810A/B or an ICS 8065).",
       "La passerelle {0} refuse le nom d'interface '{1}' ({2}) : donner le nom qu'elle emploie après un '/', par "
       "exemple GPIB_VXI11={3}/hpib pour un HP E2050A (gpib0 pour un E5810A/B ou un ICS 8065)."},
      {"The gateway {0} has no instrument at GPIB address {1} ({2}): " + kCheckRecorderOnGateway,
       "La passerelle {0} n'a aucun instrument à l'adresse GPIB {1} ({2}) : " + kVerifierEnregistreurPasserelle},
      {"No instrument listens at GPIB address {0} behind the gateway {1} ({2}): " + kCheckRecorderOnGateway,
       "Aucun instrument n'écoute à l'adresse GPIB {0} derrière la passerelle {1} ({2}) : " +
           kVerifierEnregistreurPasserelle},
      {"Another computer is using the recorder at {0} through the gateway {1} (it kept it locked for the {2} s this "
       "computer waited): " +
           kTryWhenOver,
       "Un autre ordinateur utilise l'enregistreur à {0} par la passerelle {1} (il l'a gardé verrouillé pendant "
       "toute l'attente de cet ordinateur, {2} s) : " +
           kRecommencerQuandFini},
      {"Another computer is using the recorder at {0} through the gateway {1}: " + kTryWhenOver,
       "Un autre ordinateur utilise l'enregistreur à {0} par la passerelle {1} : " + kRecommencerQuandFini},
      {"The connection to the gateway {0} was lost during {1} to {2} ({3}): check that the gateway is on and on the "
       "network, then try again.",
       "La connexion à la passerelle {0} a été perdue pendant {1} vers {2} ({3}) : vérifier que la passerelle est "
       "allumée et sur le réseau, puis recommencer."},
      {"The connection to the gateway {0} was lost ({1}): check that the gateway is on and on the network, then try "
       "again.",
       "La connexion à la passerelle {0} a été perdue ({1}) : vérifier que la passerelle est allumée et sur le "
       "réseau, puis recommencer."},
      {"The connection to the gateway {0} was lost earlier in this transfer: check the gateway, then try again.",
       "La connexion à la passerelle {0} a été perdue plus tôt dans ce transfert : vérifier la passerelle, puis "
       "recommencer."},
      {"The gateway {0} did not answer {1} in time ({2}): check the gateway and the network, then try again.",
       "La passerelle {0} n'a pas répondu à temps à {1} ({2}) : vérifier la passerelle et le réseau, puis "
       "recommencer."},
      {"The gateway {0} gave an answer that cannot be used to {1} ({2}); nothing of it was kept: restart the "
       "gateway, or ask its maker about its VXI-11 server.",
       "La passerelle {0} a donné à {1} une réponse inutilisable ({2}) ; rien n'en a été gardé : redémarrer la "
       "passerelle, ou interroger son fabricant sur son serveur VXI-11."},
      {"The gateway {0} refused {1} to {2} ({3}).", "La passerelle {0} a refusé {1} vers {2} ({3})."},
  };
  return table;
}

using Details = std::array<std::optional<std::string_view>, 10>;

// The number of the detail that `pattern` names at `at` ("{7}"), if any.
std::optional<std::size_t> DetailAt(std::string_view pattern, std::size_t at) {
  if (at + 3 > pattern.size() || pattern[at] != '{' || pattern[at + 2] != '}') return std::nullopt;
  if (pattern[at + 1] < '0' || pattern[at + 1] > '9') return std::nullopt;
  return static_cast<std::size_t>(pattern[at + 1] - '0');
}

// Whether `line` reads as `pattern`, each new detail taking as few
// characters as it can (at least one) and the rest deciding by trying the
// longer ones in turn.
bool Matches(std::string_view pattern, std::string_view line, Details& details) {
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (const auto number = DetailAt(pattern, at)) {
      const std::string_view rest = pattern.substr(at + 3);
      if (const auto& known = details[*number]) {
        return line.substr(0, known->size()) == *known && Matches(rest, line.substr(known->size()), details);
      }
      for (std::size_t length = 1; length <= line.size(); ++length) {
        details[*number] = line.substr(0, length);
        if (Matches(rest, line.substr(length), details)) return true;
      }
      details[*number].reset();
      return false;
    }
    if (line.empty() || line.front() != pattern[at]) return false;
    line.remove_prefix(1);
  }
  return line.empty();
}

std::string WithDetails(std::string_view pattern, const Details& details) {
  std::string text;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const auto number = DetailAt(pattern, at);
    if (number && details[*number]) {
      text += *details[*number];
      at += 2;
    } else {
      text += pattern[at];
    }
  }
  return text;
}

}  // namespace

std::optional<std::string> AdviceBoxText(std::string_view advice) {
  if (advice.empty()) return std::nullopt;
  for (const Translation& translation : Translations()) {
    Details details;
    if (Matches(translation.english, advice, details)) return WithDetails(translation.french, details);
  }
  return std::string(advice);
}

}  // namespace app
