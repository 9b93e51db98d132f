import { Suspense } from "react";

import { VerifyEmailPage } from "@/components/auth/verify-email-page";

// The page reads its query parameters, which a static page only knows in the browser.
export default function Page() {
  return (
    <Suspense>
      <VerifyEmailPage />
    </Suspense>
  );
}
