"use client";

import { Mail } from "lucide-react";
import { useRouter, useSearchParams } from "next/navigation";
import { useEffect, useState } from "react";

import { Button } from "@/components/ui/button";
import { usePressGuard } from "@/components/ui/press-guard";
import { CodeInput } from "@/components/ui/code-input";

import { CODE_EXPIRED_MESSAGE, GENERIC_ERROR, postAccountRequest } from "./account-requests";
import { AuthColumn, AuthError, BackLink, EmailRequired, ResendLine, Spinner, useCodeResend } from "./auth-parts";

export const CODE_LENGTH = 6;

export function VerifyEmailPage() {
  const email = useSearchParams().get("email");
  if (!email) {
    return (
      <EmailRequired
        text="Veuillez vous inscrire pour recevoir un code de vérification."
        action="Retour à la connexion"
        href="/login"
      />
    );
  }
  return <VerifyEmailForm email={email} />;
}

function VerifyEmailForm({ email }: { email: string }) {
  const router = useRouter();
  const [code, setCode] = useState("");
  const [error, setError] = useState<string | null>(null);
  const guard = usePressGuard();
  const busy = guard.pending;
  const { sending, cooldown, resend } = useCodeResend("/api/auth/resend-verification", email, {
    onError: setError,
    onSent: () => setCode(""),
  });
  // Once per code: the press, Enter and the complete code all go through one guard.
  const verify = (value: string) => {
    if (value.length !== CODE_LENGTH) return;
    guard.run(() => send(value));
  };
  const send = async (value: string) => {
    setError(null);
    try {
      const answer = await postAccountRequest("/api/auth/verify-email", { email, code: value });
      if (answer.ok) {
        router.push("/login?verified=true");
        return;
      }
      setError(answer.code === "CODE_EXPIRED" ? CODE_EXPIRED_MESSAGE : (answer.error ?? "Code invalide"));
      setCode("");
    } catch {
      setError(GENERIC_ERROR);
    }
  };

  // A complete code is sent at once, without waiting for the button.
  useEffect(() => {
    if (code.length === CODE_LENGTH) void verify(code);
  }, [code]); // only a change of the code triggers it

  return (
    <AuthColumn>
      <BackLink href="/login" label="Retour à la connexion" />
      <div className="mb-6 flex flex-col items-center text-center">
        <div className="mb-4 flex h-12 w-12 items-center justify-center rounded-full bg-primary/10 text-primary">
          <Mail className="h-6 w-6" aria-hidden />
        </div>
        <h1 className="text-2xl font-semibold">Vérifiez votre email</h1>
        <p className="mt-2 text-sm text-muted-foreground">Nous avons envoyé un code à 6 chiffres à</p>
        <p className="text-sm font-medium" data-testid="code-address">
          {email}
        </p>
      </div>

      <AuthError message={error} />

      <form
        className="space-y-4"
        onSubmit={(event) => {
          event.preventDefault();
          verify(code);
        }}
      >
        <CodeInput length={CODE_LENGTH} value={code} onChange={setCode} disabled={busy} className="justify-center" />
        <Button type="submit" className="w-full" disabled={busy || code.length !== CODE_LENGTH}>
          {busy && <Spinner />}
          Vérifier
        </Button>
      </form>
      <div className="mt-4">
        <ResendLine sending={sending} cooldown={cooldown} onResend={() => void resend()} />
      </div>
    </AuthColumn>
  );
}
