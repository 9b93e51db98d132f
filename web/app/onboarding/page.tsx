import { OnboardingPage } from "@/components/onboarding/onboarding-page";

export default function OnboardingRoute() {
  return <OnboardingPage />;
}
