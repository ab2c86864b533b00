// The book panel's book made current for one scope.
#include "AcquireCurrentBook.h"

#include "IBook.h"
#include "IBookContent.h"
#include "IBookManager.h"
#include "IBookUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "UtilsBoss.h"

namespace
{
// The panel's book is found among the manager's open books by its file.
IBook* PanelBookIn(IBookUtils const* utils, IBookManager const* manager, IPMUnknown const* object)
{
    IBook* const panelBook = utils ? utils->GetPanelBook(object) : nullptr;
    // Null unless the utilities, the panel's book and the manager are all present; otherwise the
    // manager's own open book for that file.
    return panelBook && manager ? manager->FindBook(panelBook->GetBookFileSpec()) : nullptr;
}
} // namespace

IBook* AcquireCurrentBook::FindPanelBook(IPMUnknown const* object)
{
    InterfacePtr<IBookUtils> const utils(UtilsBoss::QueryUtils<IBookUtils>());
    InterfacePtr<IBookManager> const manager(GetExecutionContextSession());
    return PanelBookIn(utils.get(), manager.get(), object);
}

AcquireCurrentBook::AcquireCurrentBook(IPMUnknown const* object)
    : fSelected(new UIDList), fSelectedCount(0), fDocumentCount(0), fBook(nullptr), fPrevious(nullptr),
      fManager(nullptr)
{
    InterfacePtr<IBookUtils> const utils(UtilsBoss::QueryUtils<IBookUtils>());
    InterfacePtr<IBookManager> manager(GetExecutionContextSession());
    IBook* const book = PanelBookIn(utils.get(), manager.get(), object);
    // Without a book, GetBook stays null, both counts stay 0, the selection stays empty, and the
    // destructor restores nothing because fManager stays null.
    if (!book)
        return;
    // The manager is held until the previous book is current again.
    fManager = manager.forget();
    // Kept so that the destructor can make it current again; it may be null.
    fPrevious = fManager->GetCurrentBook();
    fManager->SetCurrentBook(book);
    fBook = book;
    fSelected->SetOwner(book);
    utils->GetSelectedDocuments(book, *fSelected);
    fSelectedCount = fSelected->Length();
    InterfacePtr<IBookContent> const content(book);
    // A book without book content counts zero documents.
    fDocumentCount = content ? content->GetContentCount() : 0;
}

AcquireCurrentBook::~AcquireCurrentBook()
{
    // Only a constructor that switched books holds the manager.
    if (!fManager)
        return;
    fManager->SetCurrentBook(fPrevious);
    // Gives back the reference that forget() took over from the constructor's InterfacePtr.
    fManager->Release();
}
